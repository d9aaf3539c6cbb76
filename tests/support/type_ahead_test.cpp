/*
 * Checks a collector of typed keys, which takes each key with its time in milliseconds, returns
 * the text collected so far and starts afresh after a pause of 500 ms. Each row of the table feeds
 * its keys in order to a new collector, so no text carries over between rows.
 */
#include "platform/vcl/type_ahead.h"

#include <gtest/gtest.h>

namespace {

// Keys at given times and what is collected after each: "\b" stands for Backspace.
TEST(TypeAhead, PausesAndBackspace) {
    struct Key {
        const char* typed;
        qint64 atMs;
        const char* collected;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
    };
    // The pause counts from the previous key, not the first: 998 is 499 ms after 499, so c is
    // still added.
    const Case cases[] = {
        {"keys within 500 ms add up", {{"a", 0, "a"}, {"b", 499, "ab"}, {"c", 998, "abc"}}},
        {"a pause of 500 ms starts afresh", {{"a", 0, "a"}, {"b", 500, "b"}}},
        {"Backspace drops the last", {{"a", 0, "a"}, {"b", 100, "ab"}, {"\b", 200, "a"}}},
        {"Backspace on nothing leaves nothing", {{"\b", 0, ""}, {"a", 100, "a"}}},
        {"Backspace after a pause drops everything",
         {{"a", 0, "a"}, {"b", 100, "ab"}, {"\b", 700, ""}}},
        {"Backspace keeps the pause going", {{"a", 0, "a"}, {"\b", 400, ""}, {"b", 800, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTypeAhead typeAhead;
        for (const Key& key : c.keys) {
            const QString typed = QString::fromUtf8(key.typed);
            const QString& collected =
                typed == "\b" ? typeAhead.Backspace(key.atMs) : typeAhead.Type(typed, key.atMs);
            EXPECT_EQ(collected, QString::fromUtf8(key.collected)) << key.typed << "@" << key.atMs;
        }
    }
}

}  // namespace
