/*
 * Passes an answer's texts through the call's gate in place: each string becomes what Pass hands
 * on, and an empty pointer is left empty.
 */
#include "internal/AnswerTexts.h"

namespace agentclientlib::internal {

void PassText(const CAnswerGate& gate, std::string& text) { text = gate.Pass(text); }

void PassText(const CAnswerGate& gate, std::shared_ptr<std::string>& text) {
    if (text) PassText(gate, *text);
}

void PassText(const CAnswerGate& gate, std::shared_ptr<exc::CRestServerError>& error) {
    if (!error) return;
    // A new error object replaces the old one, with the type and code copied unchanged; only the
    // message and stack trace go through the gate.
    error = std::make_shared<exc::CRestServerError>(error->GetType(), gate.Pass(error->GetMessage()),
                                                    error->code().value(), gate.Pass(error->GetStackTrace()));
}

void PassText(const CAnswerGate& gate, std::shared_ptr<SCloudCertificateInfoData>& info) {
    if (!info) return;
    PassTexts(gate, info->error, info->issuerName, info->subjectName, info->version, info->fingerprint);
}

}  // namespace agentclientlib::internal
