#pragma once

// The common library's capture of log records (every record of the common log system, kept in
// memory from the start of the test program to its end), shared with its tests rather than
// written again.
#include "../../../common/tests/helpers_log_capture.h"
