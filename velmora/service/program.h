#pragma once

namespace velmora {

// The whole life of the service process: sets up the log, builds and runs the service.
// Returns the process's exit code: 0 after the backup agent's event stream ended, 1 when
// the service could not be built or lost (or never reached) the management agent.
int RunProgram(int argc, char* argv[]);

// Buffers of a few hundred KiB and more (a file block's text, its bytes, its answer) are
// mapped on their own and unmapped when freed, so that the resident size falls back after a
// file read. By default the allocator raises that threshold after freeing such a buffer, and
// the next ones stay in its heap for good.
void ReturnLargeBuffersToTheSystem();

}  // namespace velmora
