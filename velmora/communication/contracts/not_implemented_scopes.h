#pragma once

// TEMPORARY SCAFFOLDING, to be removed method by method.
//
// Stand-ins for the seven scope objects until the real ones (velmora::backup_client::JobScope
// and its siblings) exist: every method fails with "Not implemented yet", which a caller
// receives as code -1 with that text. Nothing here is a finished behaviour; the service
// registers these only so that the contracts answer while the scopes are being written.

#include "communication/contracts/backup_server_scope.h"
#include "communication/contracts/flr_scope.h"
#include "communication/contracts/job_scope.h"
#include "communication/contracts/job_session_scope.h"
#include "communication/contracts/nimbrel_scope.h"
#include "communication/contracts/other_scopes.h"
#include "communication/contracts/repository_scope.h"

namespace velmora::communication::contracts::scaffolding {

// Throws std::runtime_error("Not implemented yet").
[[noreturn]] void ThrowNotImplemented();

#define VELMORA_NOT_IMPLEMENTED_METHOD(name, result, arguments) \
  result name arguments override { ThrowNotImplemented(); }

class NotImplementedJobScope final : public IJobScope {
 public:
  VELMORA_IJOBSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedJobSessionScope final : public IJobSessionScope {
 public:
  VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedBackupServerScope final : public IBackupServerScope {
 public:
  VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedNimbrelScope final : public INimbrelScope {
 public:
  VELMORA_INIMBRELSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedRepositoryScope final : public IRepositoryScope {
 public:
  VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedFlrScope final : public IFlrScope {
 public:
  VELMORA_IFLRSCOPE_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

class NotImplementedOtherScopes final : public IOtherScopes {
 public:
  VELMORA_IOTHERSCOPES_METHODS(VELMORA_NOT_IMPLEMENTED_METHOD)
};

#undef VELMORA_NOT_IMPLEMENTED_METHOD

}  // namespace velmora::communication::contracts::scaffolding
