#include "host/feeds/FeedUrl.hpp"

#include <gtest/gtest.h>

#include "tests/support/VectorFile.hpp"

namespace vigil {
namespace {

std::string kindName(FeedUrl::Kind kind) {
    switch (kind) {
        case FeedUrl::Kind::Simulated:
            return "Simulated";
        case FeedUrl::Kind::Csv:
            return "Csv";
        case FeedUrl::Kind::Lines:
            return "Lines";
        case FeedUrl::Kind::Upload:
            return "Upload";
        case FeedUrl::Kind::Mqtt:
            return "Mqtt";
        case FeedUrl::Kind::Mqtts:
            return "Mqtts";
        case FeedUrl::Kind::Exec:
            return "Exec";
    }
    return "none";
}

std::string shown(const FeedUrl& url) {
    std::string text = "is: " + kindName(url.kind);
    if (!url.user.empty()) text += " user \"" + url.user + "\"";
    if (!url.host.empty()) text += " host \"" + url.host + "\"";
    if (url.port != 0) text += " port " + std::to_string(url.port);
    if (!url.path.empty()) text += " path \"" + url.path + "\"";
    for (const std::string& word : url.words)
        text += "\nword: " + word;
    for (const auto& [name, value] : url.options)
        text += "\noption: " + name + " = " + value;
    if (url.masked() != url.written) text += "\nmasked: " + url.masked();
    return text;
}

TEST(FeedUrl, IsReadAsTheVectorsSay) {
    for (const auto& vector : test::readVectors("feeds", "feed_urls")) {
        SCOPED_TRACE(vector.place());
        const auto text = vector.text("url");
        ASSERT_TRUE(text) << "a case without a url";
        std::string expected;
        for (const auto& field : vector.fields)
            if (!field.name.starts_with("url"))
                (expected += expected.empty() ? "" : "\n") += field.name + ": " + field.value;
        const auto url = FeedUrl::parse(*text);
        EXPECT_EQ(url ? shown(url.value()) : "error: " + url.error().message, expected);
        if (!url) continue;
        EXPECT_EQ(url.value().written, *text);
        const auto again = FeedUrl::parse(url.value().masked());
        ASSERT_TRUE(again) << "what is shown to people has to be readable again: " << url.value().masked();
        EXPECT_EQ(again.value().masked(), url.value().masked());
        EXPECT_EQ(again.value().words.size(), url.value().words.size());
        EXPECT_EQ(again.value().options.size(), url.value().options.size());
    }
}

TEST(FeedUrl, HasAtMostSoManyBytes) {
    const std::string longest = "csv:" + std::string(kLongestFeedUrl - 4, 'a');
    EXPECT_TRUE(FeedUrl::parse(longest));
    const auto longer = FeedUrl::parse(longest + "a");
    ASSERT_FALSE(longer);
    EXPECT_EQ(longer.error().message, "feed, byte 8192: more than 8192 bytes");
}

TEST(FeedUrl, GivesTheFirstOptionOfANameAndAllOfThem) {
    const auto url = FeedUrl::parse("lines:a?sensor=Tower/1&inside=Box&sensor=Cup");
    ASSERT_TRUE(url);
    EXPECT_EQ(url.value().option("sensor"), "Tower/1");
    EXPECT_EQ(url.value().allOptions("sensor"), (std::vector<std::string>{"Tower/1", "Cup"}));
    EXPECT_EQ(url.value().option("station"), std::nullopt);
    EXPECT_TRUE(url.value().allOptions("station").empty());
}

TEST(FeedUrl, NeverRepeatsAPasswordInItsError) {
    for (const char* text : {"mqtt://me:hush@broker/a", "mqtts://me:hush@broker:1/a?secret=b",
                             "mqtt://:hush@broker/a", "mqtt://me:hu%zzsh@broker/a"}) {
        const auto url = FeedUrl::parse(text);
        ASSERT_FALSE(url) << text;
        EXPECT_EQ(url.error().message.find("hu"), std::string::npos) << url.error().message;
        EXPECT_NE(url.error().message.find("secret=NAME"), std::string::npos) << url.error().message;
    }
}

}  // namespace
}  // namespace vigil
