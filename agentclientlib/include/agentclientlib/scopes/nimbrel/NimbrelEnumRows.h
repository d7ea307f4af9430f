#pragma once

// The two enums of the Nimbrel records, as rows in the form of the library's enum table
// (internal/EnumTable.h): the public enums, the wire enums and the rules of the
// conversions in CNimbrelDataConv are all made from these rows.

#include "agentclientlib/internal/EnumTable.h"

// clang-format off
#define AGENTCLIENTLIB_ENUM_ROW_CloudPasswordType(X) \
    X(CloudPasswordType, CloudPasswordType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "cloud password type", "cloud password type", \
      (Plain, 0), (Sha256, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_NimbrelEditResultType(X) \
    X(NimbrelEditResultType, NimbrelEditResultType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "nimbrel operation result type", "nimbrel operation result type", \
      (Ok, 0), (CertificateError, 1), (_number, 2, WIRE_ONLY))
// clang-format on
