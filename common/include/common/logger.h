#pragma once

// The log system, log categories, log call macros and timing scopes.
#include "common/logger/lock_free_sync.h"
#include "common/logger/log_category.h"
#include "common/logger/log_system.h"
#include "common/logger/trace_scope.h"
