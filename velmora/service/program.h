#pragma once

namespace velmora {

// The whole life of the service process: sets up the log, builds and runs the service.
// Returns the process's exit code: 0 after the backup agent's event stream ended, 1 when
// the service could not be built or lost (or never reached) the management agent.
int RunProgram(int argc, char* argv[]);

}  // namespace velmora
