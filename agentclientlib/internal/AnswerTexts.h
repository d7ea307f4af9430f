#pragma once

// The texts of an accepted answer that leave the library as error texts or log records (a
// validation's messages, a refused certificate, a failed restore's reason, ...), passed in
// place through the gate of the call that brought them (CAnswerGate::Pass: blotted, then cut).
// A scope does it where it still holds the answer, in one line:
//   PassTexts(Api().GateOf(answer), result.info, result.error);

#include <memory>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/NimbrelData.h"
#include "internal/AnswerGate.h"

namespace agentclientlib::internal {

void PassText(const CAnswerGate& gate, std::string& text);
// An empty pointer stays empty.
void PassText(const CAnswerGate& gate, std::shared_ptr<std::string>& text);
// Its message and stack trace; the type, which names the agent's error class, and the status
// stay. An empty pointer stays empty.
void PassText(const CAnswerGate& gate, std::shared_ptr<exc::CRestServerError>& error);
// Every text of it: the error, and the names, fingerprint and version a refusal is logged with.
// An empty pointer stays empty.
void PassText(const CAnswerGate& gate, std::shared_ptr<SCloudCertificateInfoData>& info);

template <class... T>
void PassTexts(const CAnswerGate& gate, T&... texts) {
    (PassText(gate, texts), ...);
}

}  // namespace agentclientlib::internal
