// Encodes and decodes every row of wire_vectors.txt with the generated classes.
// The same table is checked with protoc's Python output by wire_vectors_check.py.

#include "wire_bytes.h"

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using velmora::proto_test::FromHex;
using velmora::proto_test::NewMessage;
using velmora::proto_test::ToHex;

// One data row of wire_vectors.txt; line is its line in the file, kept so failures point at the
// right spot.
struct WireVector {
    int line = 0;
    std::string name;
    std::string type;
    std::string text;
    std::string hex;
};

// Strips only blanks, tabs and carriage returns, so a file with CRLF line endings parses the same;
// an all-blank string gives an empty result.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// VELMORA_SOURCE_DIR takes precedence; otherwise the path falls back to the directory this source
// file was compiled from, which works only where the source tree still sits at that path.
std::filesystem::path VectorsPath() {
    if (const char* source = std::getenv("VELMORA_SOURCE_DIR")) {
        return std::filesystem::path(source) / "proto" / "tests" / "wire_vectors.txt";
    }
    return std::filesystem::path(__FILE__).parent_path() / "wire_vectors.txt";
}

// Rows that are not four columns are returned with an empty type so that the
// table test reports them instead of skipping them.
std::vector<WireVector> LoadVectors() {
    std::ifstream in(VectorsPath());
    std::vector<WireVector> rows;
    std::string line;
    // number counts every line, including skipped blanks and comments, so row.line matches the
    // file's own numbering.
    for (int number = 1; std::getline(in, line); ++number) {
        if (Trim(line).empty() || Trim(line)[0] == '#') continue;
        std::vector<std::string> columns;
        std::size_t start = 0;
        // Splits on every bar, so a text column that itself holds a bar yields too many columns
        // and the row is reported as malformed.
        for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
            columns.push_back(Trim(line.substr(start, bar - start)));
        }
        // The piece after the last bar is always added, so columns has at least one entry and
        // columns[0] is safe.
        columns.push_back(Trim(line.substr(start)));
        WireVector row;
        row.line = number;
        row.name = columns[0];
        if (columns.size() == 4) {
            row.type = columns[1];
            row.text = columns[2];
            row.hex = columns[3];
        }
        rows.push_back(row);
    }
    return rows;
}

// Loaded once per process and shared by all three tests; a missing file gives an empty table
// rather than an error.
const std::vector<WireVector>& Vectors() {
    static const std::vector<WireVector> rows = LoadVectors();
    return rows;
}

std::string Where(const WireVector& row) { return "row '" + row.name + "' (line " + std::to_string(row.line) + ")"; }

TEST(WireVectors, TableIsWellFormed) {
    // An empty table is treated as a failure, which also catches a wrong or missing path, since
    // reading one yields no rows.
    ASSERT_FALSE(Vectors().empty()) << "no rows read from " << VectorsPath();
    std::set<std::string> names;
    for (const auto& row : Vectors()) {
        SCOPED_TRACE(Where(row));
        EXPECT_FALSE(row.type.empty()) << "expected four columns";
        // Names must be unique so that each SCOPED_TRACE identifies a single row.
        EXPECT_TRUE(names.insert(row.name).second) << "duplicate name";
        if (row.type.empty()) continue;
        EXPECT_NO_THROW(NewMessage(row.type));
        EXPECT_NO_THROW(FromHex(row.hex));
    }
}

// Text format is the source of truth here: each row's text must serialize to exactly its listed
// bytes, and ByteSizeLong must agree with the length written.
TEST(WireVectors, EncodingGivesExactlyTheBytes) {
    for (const auto& row : Vectors()) {
        if (row.type.empty()) continue;
        SCOPED_TRACE(Where(row));
        auto message = NewMessage(row.type);
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.text, message.get()));
        std::string bytes;
        ASSERT_TRUE(message->SerializeToString(&bytes));
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(row.hex)));
        EXPECT_EQ(message->ByteSizeLong(), bytes.size());
    }
}

// The reverse direction: the listed bytes must parse to a message equal to the one the text
// describes and must serialize back to the same bytes.
TEST(WireVectors, DecodingGivesBackTheMessage) {
    for (const auto& row : Vectors()) {
        if (row.type.empty()) continue;
        SCOPED_TRACE(Where(row));
        auto expected = NewMessage(row.type);
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.text, expected.get()));
        const std::string bytes = FromHex(row.hex);
        auto parsed = NewMessage(row.type);
        ASSERT_TRUE(parsed->ParseFromString(bytes));
        // Presence counts: an empty sub-message or a present optional differs from an absent one.
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*expected, *parsed))
            << "expected: " << expected->ShortDebugString() << "\nparsed:   " << parsed->ShortDebugString();
        // Reserializing the parsed message also shows that parsing dropped and added nothing,
        // including unknown fields.
        EXPECT_EQ(ToHex(parsed->SerializeAsString()), ToHex(bytes));
    }
}

}  // namespace
