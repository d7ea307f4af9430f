/*
 * Defines, for each row of AGENTCLIENTLIB_ENUM_ROWS, a lookup from a number to its enumerator's
 * name and a function returning that row's noun for unsupported values. Helper macros turn each
 * enumerator entry into an SEnumerator; the entry's argument count and optional tag decide the
 * name stored. All helper macros are undefined at the end, so none of them is visible past this
 * file.
 */
#include "agentclientlib/types/EnumNames.h"

namespace agentclientlib {

namespace {

struct SEnumerator {
    std::int64_t number;
    std::string_view name;
};

// Linear search: the first enumerator with the number wins, and a number not in the table gives an
// empty view.
template <std::size_t N>
std::string_view FindName(const SEnumerator (&enumerators)[N], std::int64_t number) {
    for (const SEnumerator& enumerator : enumerators)
        if (enumerator.number == number) return enumerator.name;
    return {};
}

}  // namespace

// A row's member (name, number) or (name, number, tag) as an SEnumerator.
#define AGENTCLIENTLIB_ENUMERATOR_(entry) AGENTCLIENTLIB_ENUMERATOR_I_ entry
// Counts arguments: for (name, number, tag) the fourth slot of PICK holds the TAGGED macro, for
// (name, number) the list shifts by one and it holds PLAIN, so the entry's arity selects the
// expansion.
#define AGENTCLIENTLIB_ENUMERATOR_I_(...)                                           \
    AGENTCLIENTLIB_ENUMERATOR_PICK_(__VA_ARGS__, AGENTCLIENTLIB_ENUMERATOR_TAGGED_, \
                                    AGENTCLIENTLIB_ENUMERATOR_PLAIN_, )             \
    (__VA_ARGS__)
#define AGENTCLIENTLIB_ENUMERATOR_PICK_(a, b, c, d, ...) d
#define AGENTCLIENTLIB_ENUMERATOR_PLAIN_(name, number) SEnumerator{(number), #name},
// The tag is pasted into a macro name, so only tags with a TAG_ macro below expand: WIRE_ONLY
// keeps the enumerator's own name, PUBLIC_AS_Unknown stores the name "Unknown".
#define AGENTCLIENTLIB_ENUMERATOR_TAGGED_(name, number, tag) AGENTCLIENTLIB_ENUMERATOR_TAG_##tag(name, number)
#define AGENTCLIENTLIB_ENUMERATOR_TAG_WIRE_ONLY(name, number) SEnumerator{(number), #name},
#define AGENTCLIENTLIB_ENUMERATOR_TAG_PUBLIC_AS_Unknown(name, number) SEnumerator{(number), "Unknown"},

// Of the row's columns only Stem, unsupportedNoun and the enumerator list are used here. The table
// is a function-local static constexpr array, built at compile time.
#define AGENTCLIENTLIB_DEFINE_ENUM_NAMES_(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...) \
    std::string_view EnumeratorName(E##Stem, std::int64_t number) {                                             \
        static constexpr SEnumerator kEnumerators[] = {                                                         \
            AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_ENUMERATOR_, __VA_ARGS__)};                             \
        return FindName(kEnumerators, number);                                                                  \
    }                                                                                                           \
    std::string_view UnsupportedEnumNoun(E##Stem) { return unsupportedNoun; }

AGENTCLIENTLIB_ENUM_ROWS(AGENTCLIENTLIB_DEFINE_ENUM_NAMES_)

#undef AGENTCLIENTLIB_DEFINE_ENUM_NAMES_
#undef AGENTCLIENTLIB_ENUMERATOR_TAG_PUBLIC_AS_Unknown
#undef AGENTCLIENTLIB_ENUMERATOR_TAG_WIRE_ONLY
#undef AGENTCLIENTLIB_ENUMERATOR_TAGGED_
#undef AGENTCLIENTLIB_ENUMERATOR_PLAIN_
#undef AGENTCLIENTLIB_ENUMERATOR_PICK_
#undef AGENTCLIENTLIB_ENUMERATOR_I_
#undef AGENTCLIENTLIB_ENUMERATOR_

}  // namespace agentclientlib
