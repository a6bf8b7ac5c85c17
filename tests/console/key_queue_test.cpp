// The queue the backends read keys ahead into while the program is busy:
// it keeps the first keys in their order and drops what does not fit,
// except an Esc, which always finds the last place.
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/keys.h"
#include "tests/support/row_name.h"

namespace {

using con::KeyQueue;
namespace key = con::key;

// Puts the keys in, then takes everything out.
std::vector<std::int16_t> PassThrough(const std::vector<std::int16_t>& keys, bool& sawEscape) {
  KeyQueue queue;
  for (std::int16_t code : keys) queue.put(code);
  sawEscape = queue.holdsEscape();
  std::vector<std::int16_t> taken;
  while (!queue.empty()) taken.push_back(queue.take());
  EXPECT_EQ(queue.take(), key::kNone) << "an empty queue gives no key";
  return taken;
}

std::vector<std::int16_t> Repeated(std::int16_t code, int count) {
  return std::vector<std::int16_t>(static_cast<std::size_t>(count), code);
}

std::vector<std::int16_t> Joined(std::vector<std::int16_t> first, const std::vector<std::int16_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct QueueCase {
  const char* name;
  std::vector<std::int16_t> put;
  std::vector<std::int16_t> taken;
  bool escape;
};

void PrintTo(const QueueCase& row, std::ostream* out) { *out << row.name; }

constexpr int kKeysThatFit = KeyQueue::kSize - 1;

const QueueCase kCases[] = {
    {"KeysComeOutInTheirOrder", {'a', key::kDown, 'b'}, {'a', key::kDown, 'b'}, false},
    {"NoKeyIsNoKey", {key::kNone, 'a', key::kNone}, {'a'}, false},
    {"AnExtendedKeyOfScanCode27IsNoEsc", {key::extended(27)}, {key::extended(27)}, false},
    {"KeysBeyondTheRoomAreDropped", Repeated('a', 40), Repeated('a', kKeysThatFit), false},
    {"AnEscBehindFortyKeysIsKept", Joined(Repeated('a', 40), {key::kEscape}),
     Joined(Repeated('a', kKeysThatFit), {key::kEscape}), true},
    {"AnEscBehindFortyKeysWithAnEnterIsKept",
     Joined(Joined(Repeated('a', 10), {key::kEnter}), Joined(Repeated('a', 29), {key::kEscape})),
     Joined(Joined(Repeated('a', 10), {key::kEnter}), Joined(Repeated('a', 20), {key::kEscape})), true},
    {"AnEscAmongTheFirstKeysIsThere", {'a', key::kEscape, 'b'}, {'a', key::kEscape, 'b'}, true},
};

class KeyQueueCases : public ::testing::TestWithParam<QueueCase> {};

TEST_P(KeyQueueCases, KeepsTheFirstKeysAndEveryEscThatFits) {
  const QueueCase& row = GetParam();
  bool escape = false;
  EXPECT_EQ(PassThrough(row.put, escape), row.taken);
  EXPECT_EQ(escape, row.escape);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyQueueCases, ::testing::ValuesIn(kCases),
                         RowName());

// Taking an Esc out leaves the queue without one; a queue emptied and
// filled again around its end keeps the order.
TEST(KeyQueue, TakingTheEscClearsItAndTheRingWraps) {
  KeyQueue queue;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) queue.put(static_cast<std::int16_t>('a' + i));
    queue.put(key::kEscape);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(queue.take(), 'a' + i) << "round " << round;
    EXPECT_TRUE(queue.holdsEscape());
    EXPECT_EQ(queue.take(), key::kEscape);
    EXPECT_FALSE(queue.holdsEscape());
    EXPECT_TRUE(queue.empty());
  }
}

}  // namespace
