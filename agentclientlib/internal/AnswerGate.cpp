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

// One reading of a text for its blots: the runs of the gate's secrets and of `values` (found
// elsewhere in the answer), the secret fields it holds and the runs of their values.
class CBlotReading {
public:
    CBlotReading(const std::vector<std::string>& secrets, const gate::CRunTable& runs,
                 const std::vector<std::string>& values)
        : m_runs(runs),
          m_found(Known(secrets, values)) {
        for (const std::string& value : values) m_others.AddSecret(value);
    }

    // False when the budget or a count ran out first.
    bool Read(std::string_view text, gate::SBudget& budget) {
        if (!gate::ReadViews(text, {&m_runs, &m_others}, &m_found, m_spans, budget)) return false;
        // The values found were looked for only in the views read after each was found.
        return m_found.Empty() || gate::ReadViews(text, {&m_found.Runs()}, nullptr, m_spans, budget);
    }

    const std::vector<gate::SSpan>& Spans() { return m_spans.Sorted(); }
    std::string Write(std::string_view text) { return gate::WriteBlotted(text, Spans()); }

    // What a text that could not be read through is handed on as: its JSON structure and the
    // error object's member names alone, checked as any JSON answer is against the runs of the
    // secrets known (of the gate, of the answer, or found before the reading stopped).
    std::string FailClosed(std::string_view text) const {
        std::string kept = gate::WriteAllBlotted(text);
        // What is kept holds no escape: its root view is all there is to read.
        gate::SBudget budget{kept.size() + 1, gate::kMaxDepth + 1};
        gate::CSpans spans;
        if (!gate::ReadViews(kept, {&m_runs, &m_others, &m_found.Runs()}, nullptr, spans, budget))
            return std::string(kSecretBlot);
        if (spans.Empty()) return kept;
        return gate::WriteJsonBlotted(kept, spans.Sorted()).value_or(std::string(kSecretBlot));
    }

private:
    static std::vector<std::string> Known(std::vector<std::string> secrets, const std::vector<std::string>& values) {
        secrets.insert(secrets.end(), values.begin(), values.end());
        return secrets;
    }

    const gate::CRunTable& m_runs;
    gate::CRunTable m_others;
    gate::CFoundValues m_found;
    gate::CSpans m_spans;
};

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
    CBlotReading reading(m_impl->secrets, m_impl->runs, {});
    gate::SBudget budget = gate::kAnswerBudget;
    if (!reading.Read(text, budget)) return reading.FailClosed(text);
    return reading.Write(text);
}

std::string CAnswerGate::Pass(std::string_view text) const {
    if (text.size() <= gate::kWholeText) return CutAnswerText(Blot(text));
    // Only the start can be handed on; the values of secret fields anywhere are secrets there.
    gate::SBudget budget = gate::kAnswerBudget;
    std::vector<std::string> values;
    if (!gate::FindFieldValues(text, values, budget)) return LeftOut(text.size());
    const std::string_view part = text.substr(0, gate::CharacterStart(text, gate::kTextWindow));
    CBlotReading reading(m_impl->secrets, m_impl->runs, values);
    if (!reading.Read(part, budget)) return LeftOut(text.size());
    const gate::SWrittenPart written = gate::WriteTextPart(part, reading.Spans(), kMaxAnswerText);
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
    const bool found = gate::FindFieldValues(answer, values, budget);
    CBlotReading blots(m_impl->secrets, m_impl->runs, values);
    if (!found || !blots.Read(reduced->json, budget)) {
        reading.text = blots.FailClosed(reduced->json);
        return reading;
    }
    reading.text = blots.Write(reduced->json);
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
