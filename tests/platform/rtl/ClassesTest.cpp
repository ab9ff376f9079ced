/*
 * Pins down how the string, pointer, object and interface lists, the identifier check and the
 * class registry behave, including message texts and the order of notifications. Many tests walk a
 * table of cases and rebuild or refill the list for each row, so that a row does not depend on the
 * one before. Notifications are recorded as short strings, where order and number can be compared
 * at once. Destructor calls are counted in integers that live outside the counted objects and can
 * be read after those are gone.
 */
#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <functional>

namespace {

using Lines = std::vector<String>;

Lines LinesOf(const TStrings& s) {
  Lines r;
  for (int i = 0; i < s.GetCount(); ++i) r.push_back(s.Get(i));
  return r;
}

// Lines go in one at a time through Add, so a sorted list would reorder them and apply its
// duplicate rule. Tests that need the given order fill first and turn sorting on afterwards.
void Fill(TStrings& s, const Lines& lines) {
  s.Clear();
  for (const String& l : lines) s.Add(l);
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(StringListText, SetSplitsAtEveryLineBreakKind) {
  struct Case {
    String text;
    Lines lines;
  };
  // CR LF counts as one break, a lone CR or LF as one each. In a CR CR LF b the first CR stands
  // alone and the pair follows, which makes two breaks with an empty line between. The texts with
  // a byte 0 pass their length, since a plain literal would be cut at that byte before SetText saw
  // it.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n", {"a"}},  // a final break adds no line
      {"a\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {String("a\r\nb\0c\r\n", 8), {"a", "b"}},  // a byte 0 ends the text
      {String("\0a", 2), {}},
  };
  for (const Case& c : cases) {
    TStringList s;
    // The old line must be gone afterwards: SetText replaces the content and does not append.
    s.Add("old");
    s.SetText(c.text);
    EXPECT_EQ(LinesOf(s), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(StringListText, GetEndsEveryLineWithCrLf) {
  TStringList s;
  EXPECT_EQ(s.GetText(), "");
  Fill(s, {"a", "", "b"});
  EXPECT_EQ(s.GetText(), "a\r\n\r\nb\r\n");
  // GetText puts a break after the last line too, and SetText adds no line for a final break, so
  // the round trip gives three lines and not four.
  s.SetText(s.GetText());
  EXPECT_EQ(LinesOf(s), (Lines{"a", "", "b"}));
}

// ---------------------------------------------------------------------------------------------
// Names and values

class StringListValues : public testing::Test {
 protected:
  // Two names differ only in case, one line has no equals sign, one has an empty name and one an
  // empty value. Fill clears first, so a test can call SetUp again to get these six lines back.
  void SetUp() override { Fill(list, {"Alpha=1", "beta=2", "ALPHA=3", "noeq", "=x", "gamma="}); }
  TStringList list;
};

TEST_F(StringListValues, LookupIgnoresCaseAndFindsTheFirstLine) {
  struct Case {
    String name;
    int index;
    String value;
  };
  // A line without an equals sign has no name, so noeq is not found although its text matches. The
  // empty name finds =x at 4, and alph is only part of a name. GetValue gives an empty string both
  // for gamma, whose value is empty, and for delta, which is missing; only the index (5 or -1)
  // tells them apart.
  const Case cases[] = {
      {"alpha", 0, "1"}, {"BETA", 1, "2"}, {"gamma", 5, ""}, {"noeq", -1, ""},
      {"", 4, "x"},      {"delta", -1, ""}, {"alph", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.IndexOfName(c.name), c.index) << c.name;
    EXPECT_EQ(list.GetValue(c.name), c.value) << c.name;
  }
  EXPECT_EQ(list.GetName(0), "Alpha");
  EXPECT_EQ(list.GetName(3), "");
  EXPECT_EQ(list.GetValueFromIndex(3), "");  // a line without '=' has no value
  EXPECT_EQ(list.GetValueFromIndex(0), "1");
}

TEST_F(StringListValues, SetReplacesFirstAppendsOrDeletes) {
  struct Case {
    String name, value;
    Lines after;
  };
  // A replaced line takes the spelling passed in: Alpha=1 becomes alpha=9. An empty value deletes
  // the first matching line, or does nothing if there is none. After alpha is deleted, ALPHA=3 is
  // still there and would be the next one found.
  const Case cases[] = {
      {"alpha", "9", {"alpha=9", "beta=2", "ALPHA=3", "noeq", "=x", "gamma="}},
      {"delta", "4", {"Alpha=1", "beta=2", "ALPHA=3", "noeq", "=x", "gamma=", "delta=4"}},
      {"BETA", "", {"Alpha=1", "ALPHA=3", "noeq", "=x", "gamma="}},
      {"alpha", "", {"beta=2", "ALPHA=3", "noeq", "=x", "gamma="}},
      {"missing", "", {"Alpha=1", "beta=2", "ALPHA=3", "noeq", "=x", "gamma="}},
      {"b", "a=c", {"Alpha=1", "beta=2", "ALPHA=3", "noeq", "=x", "gamma=", "b=a=c"}},
  };
  for (const Case& c : cases) {
    SetUp();
    list.SetValue(c.name, c.value);
    EXPECT_EQ(LinesOf(list), c.after) << c.name << "=" << c.value;
  }
  // The last row already left this line in the list, so it is replaced by the same text. Reading
  // it back shows that a line is split at its first equals sign.
  list.SetValue("b", "a=c");
  EXPECT_EQ(list.GetValue("b"), "a=c");
}

TEST(StringListValuesSorted, SetValueOfANewNameInsertsInOrder) {
  TStringList s;
  s.SetSorted(true);
  s.Add("m=1");
  // A new name goes through the sorted insertion, so c=2 lands before m=1 and not at the end.
  s.SetValue("c", "2");
  EXPECT_EQ(LinesOf(s), (Lines{"c=2", "m=1"}));
  EXPECT_THROW(s.SetValue("c", "3"), EStringListError);  // a sorted list refuses Put
  EXPECT_EQ(LinesOf(s), (Lines{"c=2", "m=1"}));
}

// ---------------------------------------------------------------------------------------------
// Comma and delimited text

TEST(StringListCommaText, GetQuotesWhereNeeded) {
  struct Case {
    Lines items;
    String text;
  };
  // Blanks, tabs, commas and quotes force quoting, and a quote inside is doubled. A single empty
  // item is written as two quotes, because an empty text would read back as an empty list; beside
  // other items it needs nothing, as the comma already marks it. A semicolon and bytes above 127
  // stay unquoted.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"a", ""}, "a,"},
      {{"", "a"}, ",a"},
      {{"x", "", "y"}, "x,,y"},
      {{"caf\xC3\xA9"}, "caf\xC3\xA9"},
      {{"semi;colon"}, "semi;colon"},
  };
  for (const Case& c : cases) {
    TStringList s;
    Fill(s, c.items);
    EXPECT_EQ(s.GetCommaText(), c.text);
    // Reading the text back must restore the same items, so a change to the quoting rules has to
    // be made on both sides.
    TStringList back;
    back.SetCommaText(s.GetCommaText());
    EXPECT_EQ(LinesOf(back), c.items) << c.text;
  }
}

TEST(StringListCommaText, SetSplitsAtDelimitersAndBlanks) {
  struct Case {
    String text;
    Lines items;
  };
  // Blanks around an item are dropped, and CR and LF count as blanks. A delimiter always has an
  // item after it, so a final comma adds an empty one and a single comma gives two. The byte 0 in
  // the last row ends the text right after the comma, which also leaves an empty second item.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b", {"a", "b"}},
      {"  a ,  b  ", {"a", "b"}},
      {"a b", {"a", "b"}},  // an unquoted item ends at a blank
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {"\"open", {"open"}},         // an unclosed quote runs to the end
      {"\"ab\"cd", {"ab", "cd"}},   // text after the closing quote is the next item
      {"a\r\nb", {"a", "b"}},
      {String("a,\0b", 4), {"a", ""}},
  };
  for (const Case& c : cases) {
    TStringList s;
    s.Add("old");
    s.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(s), c.items) << testing::PrintToString(c.text);
  }
}

TEST(StringListCommaText, DelimitedTextUsesTheListsOwnCharacters) {
  TStringList s;
  s.SetDelimiter(';');
  s.SetQuoteChar('\'');
  // Each item needs quotes under one set of characters or the other, or both: a;b and it's only
  // with the list's own characters, x,y only in comma text, and p q in both because of its blank.
  Fill(s, {"a;b", "it's", "x,y", "p q"});
  EXPECT_EQ(s.GetDelimitedText(), "'a;b';'it''s';x,y;'p q'");
  EXPECT_EQ(s.GetCommaText(), "a;b,it's,\"x,y\",\"p q\"");
  // The semicolon inside the quotes belongs to the item, and the blank after the closing quote
  // separates three from it.
  s.SetDelimitedText("one;'two;2' three");
  EXPECT_EQ(LinesOf(s), (Lines{"one", "two;2", "three"}));
  s.SetCommaText("u,v");
  EXPECT_EQ(LinesOf(s), (Lines{"u", "v"}));
  EXPECT_EQ(s.GetDelimiter(), ';');  // CommaText leaves the list's characters alone
  EXPECT_EQ(s.GetQuoteChar(), '\'');
}

// ---------------------------------------------------------------------------------------------
// Sorting, duplicates and case

TEST(StringListSorted, AddFollowsDuplicatesAndCaseRules) {
  struct Case {
    TDuplicates duplicates;
    bool caseSensitive;
    Lines adds;
    Lines result;
    bool raises;
  };
  // An accepted duplicate goes in front of its equals, so B comes before b in the second row. With
  // case sensitivity on, a and A are different strings, and the lower case one sorts first. In the
  // dupError row the third add raises and the two lines already there stay.
  const Case cases[] = {
      {dupIgnore, false, {"b", "a", "B", "c"}, {"a", "b", "c"}, false},
      {dupAccept, false, {"b", "a", "B"}, {"a", "B", "b"}, false},
      {dupError, false, {"b", "a", "B"}, {"a", "b"}, true},
      {dupIgnore, true, {"b", "A", "a", "B", "a"}, {"a", "A", "b", "B"}, false},
      {dupError, true, {"a", "A"}, {"a", "A"}, false},
  };
  for (const Case& c : cases) {
    TStringList s;
    s.SetSorted(true);
    s.SetDuplicates(c.duplicates);
    s.SetCaseSensitive(c.caseSensitive);
    String message;
    // Adding stops at the first error, whose text stays in message; an empty message means that
    // nothing was raised.
    for (const String& a : c.adds)
      if (message.empty()) message = MessageOf<EStringListError>([&] { s.Add(a); });
    EXPECT_EQ(LinesOf(s), c.result);
    EXPECT_EQ(message, c.raises ? "String list does not allow duplicates" : "");
  }
}

TEST(StringListSorted, IgnoredDuplicateKeepsItsIndexAndObject) {
  TStringList s;
  s.SetSorted(true);
  TObject first, second;
  s.AddObject("m", &first);
  s.Add("a");
  // M equals m when case is ignored, so Add returns the index of the existing line, 1, and the
  // second object is not stored.
  EXPECT_EQ(s.AddObject("M", &second), 1);
  EXPECT_EQ(s.GetCount(), 2);
  EXPECT_EQ(s.Objects(1), &first);
}

TEST(StringListSorted, DuplicatesApplyOnlyToSortedLists) {
  TStringList s;
  s.SetDuplicates(dupError);
  s.Add("a");
  s.Add("a");
  EXPECT_EQ(LinesOf(s), (Lines{"a", "a"}));
  s.SetDuplicates(dupIgnore);
  // The list is unsorted, so A is appended at index 2 although dupIgnore is set and an equal line
  // exists.
  EXPECT_EQ(s.Add("A"), 2);
}

TEST(StringListSorted, FindGivesTheIndexOrTheInsertionPoint) {
  TStringList s;
  Fill(s, {"d", "b", "f"});
  // Turning sorting on sorts the lines already in the list, which the search in Find relies on.
  s.SetSorted(true);
  EXPECT_EQ(LinesOf(s), (Lines{"b", "d", "f"}));
  struct Case {
    String key;
    bool found;
    int index;
  };
  // Find sets the index even when it returns false: c would go in at 1, between b and d, and g at
  // 3, which equals the count. IndexOf reports both as -1.
  const Case cases[] = {{"a", false, 0}, {"B", true, 0}, {"c", false, 1}, {"F", true, 2},
                        {"g", false, 3}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(s.Find(c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
    EXPECT_EQ(s.IndexOf(c.key), c.found ? c.index : -1) << c.key;
  }
}

TEST(StringListSorted, FindWithAcceptedDuplicatesGivesTheFirst) {
  TStringList s;
  s.SetSorted(true);
  s.SetDuplicates(dupAccept);
  // Ignoring case, the sorted list is a, four equal k lines and z. A binary search could stop at
  // any of the four, so Find has to go back to the first, at index 1.
  for (const char* x : {"k", "a", "k", "z", "K", "k"}) s.Add(x);
  int index = -1;
  ASSERT_TRUE(s.Find("k", index));
  EXPECT_EQ(index, 1);
}

TEST(StringListSorted, ChangingCaseSensitivitySortsAgain) {
  TStringList s;
  s.SetSorted(true);
  s.SetDuplicates(dupAccept);
  for (const char* x : {"b", "B", "a"}) s.Add(x);
  EXPECT_EQ(LinesOf(s), (Lines{"a", "B", "b"}));
  // The old order is wrong under the new comparison, which puts b before B. Without sorting again
  // here, the searches below could miss lines that are present.
  s.SetCaseSensitive(true);
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b", "B"}));
  int index = -1;
  EXPECT_TRUE(s.Find("B", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(s.IndexOf("b"), 1);
}

TEST(StringListSorted, EditsThatWouldBreakTheOrderAreRefused) {
  TStringList s;
  Fill(s, {"c", "a", "b"});
  s.SetSorted(true);
  const String sortedError = "Operation not allowed on sorted string list";
  EXPECT_EQ(MessageOf<EStringListError>([&] { s.Insert(0, "z"); }), sortedError);
  EXPECT_EQ(MessageOf<EStringListError>([&] { s.Put(0, "z"); }), sortedError);
  EXPECT_EQ(MessageOf<EStringListError>([&] { s.Move(0, 2); }), sortedError);
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b", "c"}));  // nothing lost on the refused move
  s.SetSorted(false);
  // Move takes the line out and then puts it in at the target index, so a ends up last and the
  // others move up by one.
  s.Move(0, 2);
  EXPECT_EQ(LinesOf(s), (Lines{"b", "c", "a"}));
}

TEST(StringListSort, SortAndCustomSort) {
  TStringList s;
  Fill(s, {"b", "A", "a", "B"});
  s.SetCaseSensitive(true);
  // Sort works on a list that is not kept sorted and follows its case setting, hence a before A.
  s.Sort();
  EXPECT_EQ(LinesOf(s), (Lines{"a", "A", "b", "B"}));
  TObject tag;
  s.PutObject(3, &tag);
  // The callback gets the list and two indexes, not the strings. The negated comparison gives
  // descending byte order, with lower case ahead of upper case. B carried the tag at index 3 and
  // arrives at index 2.
  s.CustomSort([](TStringList* l, int a, int b) { return -l->Get(a).compare(l->Get(b)); });
  EXPECT_EQ(LinesOf(s), (Lines{"b", "a", "B", "A"}));
  EXPECT_EQ(s.Objects(2), &tag);  // objects travel with their strings
}

// ---------------------------------------------------------------------------------------------
// Objects, editing, assignment

TEST(StringListObjects, TravelWithTheirStringsAndAreNotOwned) {
  TObject o1, o2, o3;  // on the stack: a list that freed them would fail under the sanitizer
  {
    TStringList s;
    s.AddObject("one", &o1);
    s.AddObject("two", &o2);
    // Inserting at 0 gives three, one, two, so o2 is found at index 2. The exchange then brings it
    // to 0 and the move takes it back to 2.
    s.InsertObject(0, "three", &o3);
    EXPECT_EQ(s.IndexOfObject(&o2), 2);
    s.Exchange(0, 2);
    EXPECT_EQ(LinesOf(s), (Lines{"two", "one", "three"}));
    EXPECT_EQ(s.Objects(0), &o2);
    s.Move(0, 2);
    EXPECT_EQ(s.Objects(2), &o2);
    // Put changes only the string; the object at that index stays.
    s.Put(2, "deux");
    EXPECT_EQ(s.Objects(2), &o2);

    TStringList copy;
    copy.Add("gone");
    copy.Assign(&s);
    EXPECT_TRUE(copy.Equals(&s));
    EXPECT_EQ(copy.Objects(2), &o2);
    // Assigning a list to itself must not clear it before copying, or its lines would be lost.
    copy.Assign(&copy);
    EXPECT_EQ(copy.GetCount(), 3);
    // Source and target are the same list and grow together. The number of lines to copy must be
    // the one at the start, 3, or the loop would chase its own additions.
    copy.AddStrings(&copy);
    EXPECT_EQ(LinesOf(copy), (Lines{"one", "three", "deux", "one", "three", "deux"}));
    copy.Delete(0);
    copy.Clear();
  }
  SUCCEED();
}

TEST(StringListObjects, AssignFromElsewhereRaises) {
  TStringList s;
  TComponent component(nullptr);
  EXPECT_EQ(MessageOf<EConvertError>([&] { s.Assign(&component); }),
            "Cannot assign a TComponent to a TStringList");
  // A null source raises the same error, with nil in place of the class name.
  EXPECT_EQ(MessageOf<EConvertError>([&] { s.Assign(nullptr); }),
            "Cannot assign a nil to a TStringList");
}

TEST(StringListErrors, IndexesOutOfRange) {
  TStringList s;
  Fill(s, {"a", "b"});
  struct Case {
    std::function<void()> op;
    String message;
  };
  // The list has two lines, so 0 and 1 are valid, while Insert also takes 2, the count, as the
  // line after this table shows. Exchange names the index that is wrong, not the first one. The
  // rows share one list, which works because a refused call changes nothing.
  const Case cases[] = {
      {[&] { s.Get(2); }, "List index out of bounds (2)"},
      {[&] { s.Get(-1); }, "List index out of bounds (-1)"},
      {[&] { s.Put(5, "x"); }, "List index out of bounds (5)"},
      {[&] { s.GetObject(2); }, "List index out of bounds (2)"},
      {[&] { s.PutObject(2, nullptr); }, "List index out of bounds (2)"},
      {[&] { s.Insert(3, "x"); }, "List index out of bounds (3)"},
      {[&] { s.Delete(2); }, "List index out of bounds (2)"},
      {[&] { s.Exchange(0, 2); }, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf<EStringListError>(c.op), c.message);
  s.Insert(2, "c");
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b", "c"}));
}

// ---------------------------------------------------------------------------------------------
// Change events

class StringListEvents : public testing::Test {
 protected:
  // Before a change the log gets <, after it >, so <> stands for exactly one change told in the
  // right order.
  void SetUp() override {
    list.OnChanging = [this](TObject* sender) {
      EXPECT_EQ(sender, &list);
      log += "<";
    };
    list.OnChange = [this](TObject*) { log += ">"; };
  }
  TStringList list;
  String log;
};

TEST_F(StringListEvents, EveryChangeOutsideAnUpdateIsAnnouncedOnce) {
  struct Case {
    const char* what;
    std::function<void(TStringList&)> op;
    String log;
    bool sorted = false;
  };
  // Updates nest, and only the outermost pair is told, however many lines change inside. SetText
  // and SetCommaText count as one change for the same reason. Calls that change nothing stay
  // silent: clearing an empty list, sorting a sorted one, or adding B where b is present and
  // duplicates are ignored.
  const Case cases[] = {
      {"add", [](TStringList& s) { s.Add("x"); }, "<>"},
      {"delete", [](TStringList& s) { s.Delete(0); }, "<>"},
      {"put", [](TStringList& s) { s.Put(0, "z"); }, "<>"},
      {"clear", [](TStringList& s) { s.Clear(); }, "<>"},
      {"clear empty", [](TStringList& s) { s.Clear(); s.Clear(); }, "<>"},
      {"text", [](TStringList& s) { s.SetText("1\r\n2\r\n3"); }, "<>"},
      {"comma text", [](TStringList& s) { s.SetCommaText("1,2,3"); }, "<>"},
      {"update", [](TStringList& s) {
         s.BeginUpdate();
         s.BeginUpdate();
         s.Add("1");
         s.EndUpdate();
         s.Add("2");
         s.EndUpdate();
       }, "<>"},
      // The class library announces an update even when nothing changed in it.
      {"empty update", [](TStringList& s) { s.BeginUpdate(); s.EndUpdate(); }, "<>"},
      {"exchange", [](TStringList& s) { s.Exchange(0, 1); }, "<>"},
      {"sort", [](TStringList& s) { s.Sort(); }, "<>"},
      {"sort sorted", [](TStringList& s) { s.Sort(); }, "", true},
      {"ignored duplicate", [](TStringList& s) { s.Add("B"); }, "", true},
      {"sorted add", [](TStringList& s) { s.Add("c"); }, "<>", true},
  };
  for (const Case& c : cases) {
    // The handlers are taken off while the list is refilled and put back by SetUp, so that only
    // the tested operation is logged.
    list.OnChanging = nullptr;
    list.OnChange = nullptr;
    Fill(list, {"b", "a"});
    list.SetSorted(c.sorted);
    SetUp();
    // Needed from the second row on: the log still holds the previous row's entries.
    log.clear();
    c.op(list);
    EXPECT_EQ(log, c.log) << c.what;
    // Left sorted, the list would put the next row's lines in order while they are filled in.
    list.SetSorted(false);
  }
}

TEST_F(StringListEvents, FreeingTheListAnnouncesNothing) {
  // The list still holds a line and has its handler set when it is deleted. A handler called from
  // the destructor would get a sender that is being torn down.
  auto* s = new TStringList;
  s->Add("x");
  s->OnChange = [this](TObject*) { log += ">"; };
  delete s;
  EXPECT_EQ(log, "");
}

// ---------------------------------------------------------------------------------------------
// TList, TObjectList, TInterfaceList

class TRecordingList : public TList {
 public:
  String log;

 protected:
  // The action serves as an index into the names, so its values must run added, extracted, deleted
  // from 0. Items must point to a char, as the letter is read through the pointer; null items are
  // not passed here.
  void Notify(void* item, TListNotification action) override {
    static constexpr const char* names[] = {"+", "x", "-"};
    log += names[action];
    log += *static_cast<const char*>(item);
  }
};

TEST(List, NotifiesNonNullItemsAfterEachChange) {
  char a = 'a', b = 'b', c = 'c', d = 'd';
  struct Case {
    const char* what;
    std::function<void(TList&)> op;
    String log;
  };
  // Putting d over a tells the removal first and then the addition; putting d there again changes
  // nothing and is not told. Null items, moves and exchanges are silent too. Clear and a smaller
  // count remove from the end, hence c before b. Remove returns the index the item had, or -1.
  const Case cases[] = {
      {"add and insert", [&](TList& l) { l.Add(&d); l.Insert(0, nullptr); }, "+d"},
      {"delete", [&](TList& l) { l.Delete(1); }, "-b"},
      {"put", [&](TList& l) { l.Put(0, &d); l.Put(0, &d); }, "-a+d"},
      {"extract", [&](TList& l) { EXPECT_EQ(l.Extract(&c), &c); EXPECT_EQ(l.Extract(&d), nullptr); },
       "xc"},
      {"remove", [&](TList& l) { EXPECT_EQ(l.Remove(&b), 1); EXPECT_EQ(l.Remove(&d), -1); }, "-b"},
      {"clear last first", [&](TList& l) { l.Clear(); }, "-c-b-a"},
      {"shrink", [&](TList& l) { l.SetCount(1); }, "-c-b"},
      {"move and exchange", [&](TList& l) { l.Move(0, 2); l.Exchange(0, 1); }, ""},
  };
  for (const Case& k : cases) {
    TRecordingList l;
    for (char* p : {&a, &b, &c}) l.Add(p);
    // Filling the list has already logged three additions.
    l.log.clear();
    k.op(l);
    EXPECT_EQ(l.log, k.log) << k.what;
  }
}

TEST(List, ReordersAndFills) {
  int v[5] = {0, 1, 2, 3, 4};
  TList l;
  for (int& x : v) l.Add(&x);
  // The move gives 1, 2, 3, 4, 0, and the exchange then swaps the first two into 2, 1, 3, 4, 0.
  l.Move(0, 4);
  l.Exchange(0, 1);
  EXPECT_EQ(l.Items(), (std::vector<void*>{&v[2], &v[1], &v[3], &v[4], &v[0]}));
  // The comparison reads through both pointers, so sorting comes before any null items are added.
  l.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
  EXPECT_EQ(l.Items(), (std::vector<void*>{&v[0], &v[1], &v[2], &v[3], &v[4]}));
  // A larger count fills the new places, 5 and 6, with null. Pack then removes these two and the
  // null inserted in the middle, leaving the five items in their order.
  l.SetCount(7);
  EXPECT_EQ(l.Get(6), nullptr);
  EXPECT_EQ(l.Last(), nullptr);
  l.Insert(2, nullptr);
  l.Pack();
  EXPECT_EQ(l.GetCount(), 5);
  EXPECT_EQ(l.First(), &v[0]);
  EXPECT_EQ(l.IndexOf(&v[3]), 3);
}

TEST(List, IndexErrors) {
  TList l;
  int x = 0;
  struct Case {
    int count;  // items in the list before the operation
    std::function<void()> op;
    String message;
  };
  // First reads index 0 and Last reads the count minus 1, which explains the 0 and -1 reported for
  // an empty list. Insert takes the count itself, so 4 is the first index refused with three
  // items. SetCount has its own wording.
  const Case cases[] = {
      {0, [&] { l.First(); }, "List index out of bounds (0)"},
      {0, [&] { l.Last(); }, "List index out of bounds (-1)"},
      {3, [&] { l.Get(3); }, "List index out of bounds (3)"},
      {3, [&] { l.Put(-1, &x); }, "List index out of bounds (-1)"},
      {3, [&] { l.Insert(4, &x); }, "List index out of bounds (4)"},
      {3, [&] { l.Delete(3); }, "List index out of bounds (3)"},
      {3, [&] { l.Exchange(3, 0); }, "List index out of bounds (3)"},
      {3, [&] { l.Move(0, 3); }, "List index out of bounds (3)"},
      {3, [&] { l.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const Case& c : cases) {
    l.Clear();
    for (int i = 0; i < c.count; ++i) l.Add(&x);
    EXPECT_EQ(MessageOf<EListError>(c.op), c.message);
    // A refused call leaves the count as it was. Move must check its target before taking the item
    // out, or the item would be lost.
    EXPECT_EQ(l.GetCount(), c.count);
  }
}

// Counts destructor calls in an integer owned by the test, which must outlive the object.
class TCounted : public TObject {
 public:
  explicit TCounted(int& frees) : FFrees(frees) {}
  ~TCounted() override { ++FFrees; }

 private:
  int& FFrees;
};

TEST(ObjectList, FreesWhatItOwnsExceptExtracted) {
  struct Case {
    const char* what;
    bool owns;
    std::function<void(TObjectList&)> op;
    int freedByOp;
  };
  // Storing the object that is already at that index must not free it; only the null that follows
  // does, so the put row counts one. Extract hands the object back unfreed, and the delete in the
  // row makes the count.
  const Case cases[] = {
      {"delete", true, [](TObjectList& l) { l.Delete(0); }, 1},
      {"remove", true, [](TObjectList& l) { l.Remove(l.GetItem(1)); }, 1},
      {"clear", true, [](TObjectList& l) { l.Clear(); }, 3},
      {"put", true, [](TObjectList& l) { l.SetItem(0, l.GetItem(0)); l.SetItem(0, nullptr); }, 1},
      {"extract", true, [](TObjectList& l) { delete l.Extract(l.GetItem(2)); }, 1},
      {"not owning", false, [](TObjectList& l) {
         TObject* o = l.GetItem(0);
         l.Delete(0);
         delete o;  // a list that freed it too would count two (and fail under the sanitizer)
       }, 1},
  };
  for (const Case& c : cases) {
    int frees = 0;
    std::vector<TCounted*> made;
    {
      TObjectList l(c.owns);
      for (int i = 0; i < 3; ++i) made.push_back(new TCounted(frees));
      for (TCounted* o : made) l.Add(o);
      c.op(l);
      EXPECT_EQ(frees, c.freedByOp) << c.what;
      // In the last row one object was deleted by hand, and the list now frees the other two. That
      // brings the total to 3 there as well and leaves no leak.
      l.SetOwnsObjects(true);  // what is left goes with the list
    }
    EXPECT_EQ(frees, 3) << c.what;
  }
}

TEST(ObjectList, ClassInformationMakesAnOwningList) {
  // An instance made through the class information passes no ownership argument, so owning has to
  // be the default.
  TObject* made = TObjectList::StaticClass()->NewInstance(nullptr);
  auto* list = dynamic_cast<TObjectList*>(made);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetOwnsObjects());
  delete list;
}

// Freed when its last reference goes, which the test sees through the counter.
class TProbe : public TInterfacedObject {
  QM_CLASS(TProbe, TInterfacedObject)
 public:
  explicit TProbe(int& frees) : FFrees(frees) {}
  ~TProbe() override { ++FFrees; }

 private:
  int& FFrees;
};

}  // namespace

// The macro stands at global scope, so the unnamed namespace is closed before it and opened again
// after it.
QM_DEFINE_CLASS(TProbe)

namespace {

TEST(InterfaceList, HoldsCountedReferences) {
  int frees = 0;
  auto* a = new TProbe(frees);
  auto* b = new TProbe(frees);
  // Keeps a alive after the list is gone, so that its count can still be read; b is held by the
  // list alone.
  IntfPtr<IInterface> keep(a);
  {
    IntfPtr<TInterfaceList> list(new TInterfaceList);
    list->Add(a);
    list->Add(b);
    list->Insert(0, b);
    // One reference is held by keep and one by the list.
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(list->IndexOf(b), 0);
    // The list is b, a, b. Remove takes the first match, at 0, and the second call finds the other
    // at 1 in what is left.
    EXPECT_EQ(list->Remove(b), 0);
    EXPECT_EQ(list->Remove(b), 1);
    EXPECT_EQ(frees, 1);  // b's last reference went with it
    EXPECT_EQ(list->First().get(), static_cast<IInterface*>(a));
    EXPECT_EQ(MessageOf<EListError>([&] { list->Get(1); }), "List index out of bounds (1)");
    list->Clear();
    EXPECT_EQ(MessageOf<EListError>([&] { list->Last(); }), "List index out of bounds (-1)");
    list->Add(a);
  }
  // Destroying the list released the reference it took in the last Add, and only keep remains.
  EXPECT_EQ(a->RefCount(), 1);
  keep.reset();
  EXPECT_EQ(frees, 2);
}

// ---------------------------------------------------------------------------------------------
// Identifiers and the class registry

TEST(ValidIdent, LettersOrUnderscoreFirstThenDigitsToo) {
  struct Case {
    String name;
    bool valid;
  };
  // Only ASCII letters count: the accented letter, two bytes in UTF-8, makes the name invalid.
  const Case cases[] = {{"Button1", true}, {"_x9", true}, {"a", true},    {"", false},
                        {"1abc", false},   {"a b", false}, {"a.b", false}, {"caf\xC3\xA9", false},
                        {"a-b", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidIdent(c.name), c.valid) << c.name;
}

class TRegisteredSample : public TPersistent {
  QM_CLASS(TRegisteredSample, TPersistent)
};
class TRegisteredChild : public TRegisteredSample {
  QM_CLASS(TRegisteredChild, TRegisteredSample)
};

}  // namespace

QM_DEFINE_CLASS(TRegisteredSample)
QM_DEFINE_CLASS(TRegisteredChild)

namespace {

TEST(ClassRegistry, FindsRegisteredClassesAndTheirAncestorsIgnoringCase) {
  EXPECT_EQ(Classes::GetClass("TRegisteredChild"), nullptr);
  // Registering the child also registers its ancestors, which is how the two lookups of other
  // classes below succeed.
  Classes::RegisterClass(TRegisteredChild::StaticClass());
  EXPECT_EQ(Classes::GetClass("tregisteredchild"), TRegisteredChild::StaticClass());
  EXPECT_EQ(Classes::FindClass("TREGISTEREDSAMPLE"), TRegisteredSample::StaticClass());
  EXPECT_EQ(Classes::GetClass("TPersistent"), TPersistent::StaticClass());
  Classes::UnRegisterClass(TRegisteredChild::StaticClass());
  // Removing a class leaves its ancestors registered, so the parent has to go separately. The
  // registry outlives the test, and the first check above would fail on a repeated run if the
  // child stayed.
  Classes::UnRegisterClass(TRegisteredSample::StaticClass());
  EXPECT_EQ(Classes::GetClass("TRegisteredChild"), nullptr);
  // GetClass reports an unknown name with null, FindClass with an exception.
  EXPECT_EQ(MessageOf<EClassNotFound>([] { Classes::FindClass("TRegisteredSample"); }),
            "Class TRegisteredSample not found");
}

}  // namespace
