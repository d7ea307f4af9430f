#include "internal/AnswerGate.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "internal/gate/Bounds.h"
#include "internal/gate/ErrorObject.h"
#include "internal/gate/Reading.h"
#include "internal/gate/Records.h"
#include "internal/gate/Writers.h"

namespace agentclientlib::internal {

struct CAnswerGate::SImpl {
    std::vector<std::string> secrets;
    gate::CRunTable runs;
};

namespace {

// The blots of a text read whole: the runs of the gate's secrets and of `values` (found
// elsewhere in the answer), the secret fields it holds and the runs of their values. False
// when the budget ran out first.
bool FindBlots(const std::vector<std::string>& secrets, const gate::CRunTable& runs, std::string_view text,
               const std::vector<std::string>& values, gate::CSpans& spans, gate::SBudget& budget) {
    gate::CRunTable others;
    for (const std::string& value : values) others.AddSecret(value);
    std::vector<std::string> known = secrets;
    known.insert(known.end(), values.begin(), values.end());
    gate::CFoundValues found(known);
    if (!gate::ReadViews(text, {&runs, &others}, &found, spans, budget)) return false;
    // The values found were looked for only in the views read after each was found.
    return found.Empty() || gate::ReadViews(text, {&found.Runs()}, nullptr, spans, budget);
}

// What stands for a text that is not handed on at all.
std::string LeftOut(std::size_t size) { return "[" + std::to_string(size) + " bytes left out]"; }

}  // namespace

CAnswerGate::CAnswerGate(const std::vector<std::string>& secrets) : m_impl(std::make_unique<SImpl>()) {
    for (const std::string& secret : secrets) {
        if (secret.empty() ||
            std::find(m_impl->secrets.begin(), m_impl->secrets.end(), secret) != m_impl->secrets.end())
            continue;
        m_impl->secrets.push_back(secret);
        m_impl->runs.AddSecret(secret);
    }
}

CAnswerGate::~CAnswerGate() = default;
CAnswerGate::CAnswerGate(CAnswerGate&&) noexcept = default;
CAnswerGate& CAnswerGate::operator=(CAnswerGate&&) noexcept = default;

std::string CAnswerGate::Blot(std::string_view text) const {
    if (text.empty()) return std::string();
    // Far beyond what an answer may be: nothing of it is looked at, so nothing is handed on.
    if (text.size() >= std::numeric_limits<gate::Offset>::max()) return LeftOut(text.size());
    gate::CSpans spans;
    gate::SBudget budget = gate::kAnswerBudget;
    if (!FindBlots(m_impl->secrets, m_impl->runs, text, {}, spans, budget)) return gate::WriteAllBlotted(text);
    return gate::WriteBlotted(text, spans.Sorted());
}

std::string CAnswerGate::Pass(std::string_view text) const {
    if (text.size() <= gate::kWholeText) return CutAnswerText(Blot(text));
    // Only the start can be handed on; the values of secret fields anywhere are secrets there.
    gate::SBudget budget = gate::kAnswerBudget;
    std::vector<std::string> values;
    if (!gate::FindFieldValues(text, values, budget)) return LeftOut(text.size());
    const std::string_view part = text.substr(0, gate::CharacterStart(text, gate::kTextWindow));
    gate::CSpans spans;
    if (!FindBlots(m_impl->secrets, m_impl->runs, part, values, spans, budget)) return LeftOut(text.size());
    const gate::SWrittenPart written = gate::WriteTextPart(part, spans.Sorted(), kMaxAnswerText);
    return written.text + " [" + std::to_string(text.size() - written.read) + " more bytes left out]";
}

SErrorReading CAnswerGate::ReadError(std::string_view answer) const {
    SErrorReading reading;
    if (answer.size() <= gate::kWholeText) {
        reading.text = Blot(answer);
        reading.whole = true;
        return reading;
    }
    std::optional<gate::SReducedError> reduced = gate::ReduceErrorObject(answer);
    if (!reduced) return reading;
    reading.leftOut = reduced->leftOut;
    gate::SBudget budget = gate::kAnswerBudget;
    std::vector<std::string> values;
    gate::CSpans spans;
    if (!gate::FindFieldValues(answer, values, budget) ||
        !FindBlots(m_impl->secrets, m_impl->runs, reduced->json, values, spans, budget)) {
        reading.text = gate::WriteAllBlotted(reduced->json);
        return reading;
    }
    reading.text = gate::WriteBlotted(reduced->json, spans.Sorted());
    return reading;
}

namespace {

void CollectFrom(const nlohmann::json& value, std::vector<std::string>& secrets) {
    if (value.is_array()) {
        for (const auto& element : value) CollectFrom(element, secrets);
    } else if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            if (gate::IsSecretField(key) && field.is_string() && !field.get_ref<const std::string&>().empty())
                secrets.push_back(field.get<std::string>());
            else
                CollectFrom(field, secrets);
        }
    }
}

}  // namespace

void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets) {
    const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!value.is_discarded()) CollectFrom(value, secrets);
}

std::string BlotAnswer(std::string_view body, const std::vector<std::string>& secrets) {
    return CAnswerGate(secrets).Blot(body);
}

std::string CutAnswerText(std::string text, std::size_t leftOut) {
    if (text.size() <= kMaxAnswerText && leftOut == 0) return text;
    const std::size_t cut = gate::CharacterStart(text, kMaxAnswerText);
    const std::size_t left = text.size() - cut + leftOut;
    text.resize(cut);
    text += " [" + std::to_string(left) + " more bytes left out]";
    return text;
}

}  // namespace agentclientlib::internal
