#include "IDEProjects.h"

#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <vector>

// The strings of a block the model made read back in order; a block cut short (its root reaching
// past the bytes) or not a version block gives none.
TEST(IDEVersionKeys, TheStringsOfABlockReadBackAndACutBlockGivesNone) {
  TStringList keys;
  keys.Add("FileVersion=1.2.3.4");
  keys.Add("Comments=");
  keys.Add("CompanyName=Ähnlich & Co");
  const std::vector<unsigned char> block = IDEProjects::MakeVersionBlock(1, 2, 3, 4, 1033, keys);
  const std::vector<std::pair<String, String>> all = {
      {"FileVersion", "1.2.3.4"}, {"Comments", ""}, {"CompanyName", "Ähnlich & Co"}};
  EXPECT_EQ(IDEProjects::ReadVersionKeys(block.data(), block.size()), all);
  EXPECT_TRUE(IDEProjects::ReadVersionKeys(nullptr, 0).empty());
  for (std::size_t size = 0; size < block.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past it is caught by the sanitizers.
    const std::vector<unsigned char> cut(block.begin(), block.begin() + static_cast<long>(size));
    EXPECT_TRUE(IDEProjects::ReadVersionKeys(cut.data(), cut.size()).empty()) << size;
  }
  std::vector<unsigned char> other = block;
  other[6] = 'X';  // the root's key
  EXPECT_TRUE(IDEProjects::ReadVersionKeys(other.data(), other.size()).empty());
}
