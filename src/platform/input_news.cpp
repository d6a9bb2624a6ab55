/*
 * Keeps one running count; reading leaves it unchanged, so callers compare two readings.
 */
#include "platform/input_news.h"

namespace {
struct news_record {
    uint64_t count = 0;
};
news_record news;
}  // namespace

void note_input() { ++news.count; }

uint64_t input_news_count() { return news.count; }

void input_news_reset() { news = {}; }
