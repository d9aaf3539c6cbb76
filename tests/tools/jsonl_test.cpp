// vantello-match --jsonl on the built program: answers in order, one per request, errors as
// answers, and strings that carry UTF-16 exactly (lone surrogates as \udXXX escapes).
#include <gtest/gtest.h>

#include "run_tool.h"

namespace tool_test {
namespace {

TEST(VantelloMatchJsonl, AnswersEachRequestInOrderAndGoesOnAfterBadOnes) {
    const std::string requests =
        R"j({"pattern":"\\s(a[a-z]+)[^a-z]+([a-z]+)","subject":"x amet, con and it"})j"
        "\n"
        R"j({"pattern":"(a)|(b)","subject":"ab","global":false})j"
        "\n"
        R"j({"pattern":"a)","subject":"x"})j"
        "\n"
        "{not json\n"
        "\n"  // a blank line is answered too, so that answers stay paired with lines
        " \t\n"
        R"j({"pattern":"B","subject":"abc","op":"test","ignoreCase":true})j"
        "\n"
        R"j({"pattern":"^b","subject":"a\nb","op":"test"})j"
        "\n"
        R"j({"pattern":"^b","subject":"a\nb","op":"test","multiline":true})j"
        "\n"
        R"j({"pattern":"(b)","subject":"abcb","op":"replace","replacement":"[$1]"})j"
        "\n"
        R"j({"pattern":"b","subject":"abcb","op":"replace","replacement":"","global":false})j"
        "\n"
        R"j({"pattern":"b","subject":"x","bogus":1})j"
        "\n"
        R"j([1,2])j"
        "\n"
        R"j({"subject":"x"})j"
        "\n"
        R"j({"pattern":"b","subject":"b","op":"replace"})j"
        "\n"
        R"j({"pattern":"b","subject":"b","op":"count"})j"
        "\n"
        R"j({"pattern":"b","subject":"b","global":"yes"})j"
        "\n"
        R"j({"pattern":1,"subject":"b"})j"
        "\n"
        "{\"pattern\":\"a\",\"subject\":\"\xff\"}\n"
        R"j({"pattern":"z","subject":"abc"})j";  // the last line may lack its line break
    const std::vector<std::string> answers = {
        R"j({"matches":[{"index":1,"length":10,"value":" amet, con","submatches":["amet","con"]},)j"
        R"j({"index":11,"length":7,"value":" and it","submatches":["and","it"]}]})j",
        R"j({"matches":[{"index":0,"length":1,"value":"a","submatches":["a",null]}]})j",
        R"j({"error":{"code":5017,"hresult":"0x800A1399","message":"Syntax error in regular expression"}})j",
        "",  // malformed JSON: checked below, nlohmann words the details
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: the line is blank"}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: the line is blank"}})j",
        R"j({"test":true})j",
        R"j({"test":false})j",
        R"j({"test":true})j",
        R"j({"result":"a[b]c[b]"})j",
        R"j({"result":"acb"})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: unknown field \"bogus\""}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: a request must be a JSON object"}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"pattern\" is missing"}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"replacement\" is missing for \"replace\""}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"op\" must be \"execute\", \"test\" or \"replace\""}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"global\" must be true or false"}})j",
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"pattern\" must be a string"}})j",
        "",  // invalid UTF-8 inside a string: a JSON error too
        R"j({"matches":[]})j",
    };
    const ToolRun run = RunTool({"--jsonl"}, requests);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), answers.size()) << run.out;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        if (answers[i].empty())
            EXPECT_EQ(
                lines[i].rfind(
                    R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: not valid JSON: )j",
                    0),
                0u)
                << lines[i];
        else
            EXPECT_EQ(lines[i], answers[i]);
    }
}

// A request may set its own work bound. A search stopped by it after matches were found
// answers with those matches and an error that counts them.
TEST(VantelloMatchJsonl, AWorkBoundStopSaysHowManyMatchesWereProduced) {
    std::string subject;
    for (int i = 0; i < 2000; ++i) subject += "aa";
    const std::string requests =
        R"j({"pattern":"(a)\\1","subject":")j" + subject + R"j(","maxWork":300})j" + "\n" +
        R"j({"pattern":"(a)\\1","subject":"aa","maxWork":300,"op":"test"})j" + "\n" +
        R"j({"pattern":"(a)\\1","subject":")j" + subject +
        R"j(","maxWork":300,"op":"replace","replacement":"b"})j" + "\n" +
        R"j({"pattern":"a","subject":"a","maxWork":0})j" + "\n";
    const ToolRun run = RunTool({"--jsonl"}, requests);
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << run.out;

    const std::string stopped =
        "\"message\":\"Regular expression too complex for this subject: "
        "the search was stopped by the work bound after ";
    const std::size_t at = lines[0].find(stopped);
    ASSERT_NE(at, std::string::npos) << lines[0];
    const std::size_t matches = std::stoul(lines[0].substr(at + stopped.size()));
    EXPECT_GT(matches, 0u);
    EXPECT_LT(matches, 2000u);
    std::size_t listed = 0;
    for (std::size_t from = 0; (from = lines[0].find("\"index\":", from)) != std::string::npos;
         ++from)
        ++listed;
    EXPECT_EQ(listed, matches);
    EXPECT_EQ(lines[0].substr(at + stopped.size() + std::to_string(matches).size()),
              matches == 1 ? " match\"}}" : " matches\"}}");

    EXPECT_EQ(lines[1], R"j({"test":true})j");
    // A replacement makes nothing until its search is done: it fails whole.
    EXPECT_EQ(lines[2].rfind(R"j({"error":{"code":5090,)j", 0), 0u) << lines[2];
    EXPECT_EQ(
        lines[3],
        R"j({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: \"maxWork\" must be a whole number from 1"}})j");
}

TEST(VantelloMatchJsonl, LoneSurrogatesTravelBothWays) {
    // '.' takes one code unit: a pair is cut into two lone halves, which come back escaped.
    const std::string requests =
        R"j({"pattern":".","subject":"\ud800x\uDC00\ud83d\ude00"})j"
        "\n"
        R"j({"pattern":"\ud800","subject":"a\ud800b\ud800\udc00"})j"
        "\n"
        R"j({"pattern":"(\udfff)","subject":"\udfff","op":"replace","replacement":"$1\ud801$1"})j"
        "\n"
        // U+FDD0, raw or escaped, the one character the encoding treats specially
        "{\"pattern\":\"\\ufdd0.\",\"subject\":\"\xEF\xB7\x90\\ud800\"}\n"
        // a proper pair, raw and escaped, stays one character
        "{\"pattern\":\"\\ud83d\\ude00|\xF0\x9F\x98\x80\",\"subject\":\"\xF0\x9F\x98\x80\"}\n";
    const std::vector<std::string> answers = {
        R"j({"matches":[{"index":0,"length":1,"value":"\ud800","submatches":[]},)j"
        R"j({"index":1,"length":1,"value":"x","submatches":[]},)j"
        R"j({"index":2,"length":1,"value":"\udc00","submatches":[]},)j"
        R"j({"index":3,"length":1,"value":"\ud83d","submatches":[]},)j"
        R"j({"index":4,"length":1,"value":"\ude00","submatches":[]}]})j",
        R"j({"matches":[{"index":1,"length":1,"value":"\ud800","submatches":[]},)j"
        R"j({"index":3,"length":1,"value":"\ud800","submatches":[]}]})j",
        // "\ud801" followed by the group's "\udfff" is a proper pair (U+107FF): written as such
        "{\"result\":\"\\udfff\xF0\x90\x9F\xBF\"}",
        "{\"matches\":[{\"index\":0,\"length\":2,\"value\":\"\xEF\xB7\x90\\ud800\",\"submatches\":["
        "]}]}",
        "{\"matches\":[{\"index\":0,\"length\":2,\"value\":\"\xF0\x9F\x98\x80\",\"submatches\":[]}]"
        "}",
    };
    const ToolRun run = RunTool({"--jsonl"}, requests);
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    EXPECT_EQ(lines, answers);
}

}  // namespace
}  // namespace tool_test
