/*
 * Checks the filter language of the tables from both sides. Accepted texts are parsed, flattened
 * into integer equalities and printed back as text, while refused texts have to raise
 * EDatabaseError with a given piece of message. Both sides parse against one shared field list,
 * whose order decides how flattened terms are numbered. The last test checks the nesting limit and
 * evaluates a parsed tree directly on rows of integers.
 */
#include "db/TinyDBFilter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TinyDBFilter::TFilterField;

// The flag marks integer fields; comparing one of the two others is refused with "is not an
// integer field". A field's position here is also its index in the flattened terms and in the rows
// given to Evaluate.
const std::vector<TFilterField> Fields = {
    {"ID", true}, {"ParentID", true}, {"ItemName", false}, {"DisplayName", false}, {"ItemType", true}};

// The flattened condition as text: "ParentID=-1&ItemType=0", "never", or "" for no filter.
String Terms(const String& filter) {
  TinyDBFilter::TFilterTerms t = TinyDBFilter::Flatten(TinyDBFilter::Parse(filter, Fields));
  if (t.Never) return "never";
  String out;
  // Terms arrive in field order, not as written: "ItemType=1 AND ParentID=-5 And ID=9" prints as
  // "ID=9&ParentID=-5&ItemType=1".
  for (auto [field, value] : t.Equalities)
    out += (out.empty() ? "" : "&") + Fields[static_cast<size_t>(field)].Name + "=" +
           std::to_string(value);
  return out;
}

struct AcceptedCase {
  const char* filter;
  const char* terms;
};

TEST(FilterGrammar, AcceptsEqualitiesJoinedByAndInParentheses) {
  // A repeated equal term collapses into one, while two values for the same field contradict each
  // other and give "never" instead of an error. The two long numbers are the ends of the signed 32
  // bit range.
  const AcceptedCase cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"ParentID=3", "ParentID=3"},
      {"ParentID=-1", "ParentID=-1"},
      {"  parentid  =  -1  ", "ParentID=-1"},
      {"(ParentID=7)", "ParentID=7"},
      {"((ParentID=7))", "ParentID=7"},
      {"(ParentID=2) and (ItemType=0)", "ParentID=2&ItemType=0"},
      {"ItemType=1 AND ParentID=-5 And ID=9", "ID=9&ParentID=-5&ItemType=1"},
      {"(ParentID=1)and(ItemType=1)", "ParentID=1&ItemType=1"},
      {"ParentID=1 and (ItemType=0 and ID=4)", "ID=4&ParentID=1&ItemType=0"},
      {"ParentID=1 and ParentID=1", "ParentID=1"},
      {"ParentID=1 and ParentID=2", "never"},
      {"ParentID=-2147483648", "ParentID=-2147483648"},
      {"ParentID=2147483647", "ParentID=2147483647"},
      {"ParentID=007", "ParentID=7"},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Terms(c.filter), c.terms);
  }
}

struct RefusedCase {
  const char* filter;
  const char* message;
};

TEST(FilterGrammar, RefusesEverythingElseNamingThePosition) {
  // Positions count from 1, and the end of the text has one too. "ParentID=" fills 1 to 9, so its
  // missing number is reported at 10; "(ParentID=3" has 11 characters, so its missing parenthesis
  // is at 12.
  const RefusedCase cases[] = {
      {"ParentID", "Invalid filter 'ParentID' at position 9: expected \"=\""},
      {"ParentID=", "at position 10: expected a number"},
      {"=3", "at position 1: expected a field name"},
      {"ParentID=x", "at position 10: expected a number"},
      {"ParentID==3", "at position 10: expected a number"},
      {"ParentID=- 1", "at position 10: expected a number"},
      {"ParentID=+1", "at position 10: expected a number"},
      {"ParentID=1x", "at position 10: expected a number"},
      {"ParentID=1.5", "at position 11: expected \"and\" or the end"},
      {"ParentID=3 or ItemType=0", "at position 12: expected \"and\" or the end"},
      {"ParentID<>3", "at position 9: expected \"=\""},
      {"ParentID>3", "at position 9: expected \"=\""},
      {"not ParentID=1", "unknown field not"},
      {"Unknown=3", "at position 1: unknown field Unknown"},
      {"ItemName=3", "field ItemName is not an integer field"},
      {"DisplayName='a'", "field DisplayName is not an integer field"},
      {"(ParentID=3", "at position 12: expected \")\""},
      {"ParentID=3)", "at position 11: expected \"and\" or the end"},
      {"()", "at position 2: expected a field name"},
      {"ParentID=3 and", "at position 15: expected a field name or \"(\""},
      {"and ParentID=3", "unknown field and"},
      {"ParentID=3 andItemType=1", "at position 12: expected \"and\" or the end"},
      {"ParentID=2147483648", "at position 10: number out of range"},
      {"ParentID=-2147483649", "at position 10: number out of range"},
      {"ParentID=99999999999999999999999", "number out of range"},
      {"[ParentID]=1", "at position 1: expected a field name"},
      {"ParentID=1;", "at position 11: expected \"and\" or the end"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.filter);
    String message = MessageOf<EDatabaseError>([&] { TinyDBFilter::Parse(c.filter, Fields); });
    EXPECT_NE(message.find(c.message), String::npos) << message;
  }
}

TEST(FilterGrammar, NestingIsBoundedAndTheTreeEvaluates) {
  // Exactly MaxDepth pairs still parse; one pair more is refused.
  String deep = String(TinyDBFilter::MaxDepth, '(') + "ID=1" + String(TinyDBFilter::MaxDepth, ')');
  EXPECT_EQ(Terms(deep), "ID=1");
  String deeper = "(" + deep + ")";
  EXPECT_NE(MessageOf<EDatabaseError>([&] { TinyDBFilter::Parse(deeper, Fields); }).find("nested too deeply"),
            String::npos);

  auto tree = TinyDBFilter::Parse("(ParentID=2) and (ItemType=0)", Fields);
  ASSERT_TRUE(tree);
  // Values stand in field order, with zeros in the places of the two text fields. Both rows have
  // ParentID 2, but entry has ItemType 1 and so fails the second half of the condition.
  const Int64 category[] = {5, 2, 0, 0, 0};
  const Int64 entry[] = {6, 2, 0, 0, 1};
  EXPECT_TRUE(TinyDBFilter::Evaluate(*tree, category));
  EXPECT_FALSE(TinyDBFilter::Evaluate(*tree, entry));
}

}  // namespace
