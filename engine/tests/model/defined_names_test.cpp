/*
 * Checks the rules for defined names: which spellings are allowed, where a name must be unique,
 * what an added record looks like, and how later patches are accepted or refused. Most tests send
 * JSON entries through a shared fixture with two sheets, then read the result record, its failure
 * text or the stored name. Several tables run against a single workbook, so an accepted entry
 * stays and affects the cases after it.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// The result is dereferenced unchecked, so the text has to be valid JSON.
JsonValue json(std::string_view text) {
  return *parseJson(text);
}

TEST(DefinedNames, NameSyntax) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A spelling is refused when it reads as a cell reference or a constant. xfd1048576 is the last
  // cell of the sheet, so XFE1, one column further, and A1048577, one row further, are free to be
  // names. Letter case doesn't help, and neither does a leading zero, as in AB01.
  const Case cases[] = {
      {"Sales", true},    {"_tax.rate2", true}, {"Q1.Total", true},   {"XFE1", true},
      {"A1048577", true}, {"RC", true},         {"R1C", true},        {"", false},
      {"1st", false},     {".x", false},        {"has space", false}, {"a-b", false},
      {"TRUE", false},    {"false", false},     {"r", false},         {"C", false},
      {"R1C1", false},    {"r12c3", false},     {"A1", false},        {"xfd1048576", false},
      {"AB01", false},    {"č", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidDefinedName(c.name), c.valid) << c.name;
  EXPECT_TRUE(isValidDefinedName(std::string(80, 'n')));
  EXPECT_FALSE(isValidDefinedName(std::string(81, 'n')));
}

// Members are initialised in declaration order, so m must stay first. Adding "Two" also makes it
// the active sheet, and entries that name no sheet end up on t.
struct NamesFixture {
  WorkbookModel m;
  std::string s = m.sheetIds()[0];
  std::string t = m.addSheet("Two");
  WorkbookModel::DefinedNameResult add(const std::string& entry) {
    return m.addDefinedName(json(entry));
  }
};

TEST(DefinedNames, AddChecksScopeUniquenessAndTarget) {
  struct Case {
    const char* name;
    std::string entry;
    bool accepted;
  };
  NamesFixture f;
  ASSERT_FALSE(f.add(R"({"name":"Rate","formula":"=0.2"})").name.isNull());
  ASSERT_FALSE(f.add(R"({"name":"Local","scope":"worksheet","scopeSheetId":")" + f.s +
                     R"(","range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}})")
                   .name.isNull());
  // "rate" in a sheet scope doesn't clash with the workbook-wide "Rate", and "local" is taken on s
  // but free on t. The refused entries can reuse "Eq" because none of them is stored. The equals
  // sign counts towards the formula length: with 32766 digits it makes 32767 characters and
  // passes, and one more digit is too long.
  const Case cases[] = {
      {"same name other case", R"({"name":"RATE","formula":"=1"})", false},
      {"same name in a sheet scope", R"({"name":"rate","scope":"worksheet","formula":"=1"})", true},
      {"sheet scope taken",
       R"({"name":"local","scope":"worksheet","scopeSheetId":")" + f.s + R"(","formula":"=1"})",
       false},
      {"sheet scope elsewhere",
       R"({"name":"local","scope":"worksheet","scopeSheetId":")" + f.t + R"(","formula":"=1"})",
       true},
      {"lone equals", R"({"name":"Eq","formula":" = "})", false},
      {"no equals", R"({"name":"Eq","formula":"1+1"})", false},
      {"neither formula nor range", R"({"name":"Eq"})", false},
      {"unknown sheet", R"({"name":"Eq","sheetId":"sheet-x","formula":"=1"})", false},
      {"unknown scope sheet",
       R"({"name":"Eq","scope":"worksheet","scopeSheetId":"sheet-x","formula":"=1"})", false},
      {"cell reference", R"({"name":"B2","formula":"=1"})", false},
      {"formula too long", R"({"name":"Long","formula":"=)" + std::string(32767, '1') + R"("})",
       false},
      {"formula at the limit", R"({"name":"Long","formula":"=)" + std::string(32766, '1') + R"("})",
       true},
  };
  for (const auto& c : cases) {
    const auto r = f.add(c.entry);
    EXPECT_EQ(!r.name.isNull(), c.accepted) << c.name;
    EXPECT_EQ(r.failure.empty(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(r.failure, kInvalidDefinedName) << c.name;
    }
  }
}

TEST(DefinedNames, AddWritesTheRecordInDocumentOrder) {
  NamesFixture f;
  // The given id is replaced and "extra" is dropped. The missing sheet and scope sheet are filled
  // in with t, and the range is made whole: -3 becomes 0 and 3.5 becomes 3.
  const auto r = f.add(R"({"id":"name-mine","name":"Data","description":"x","scope":"worksheet",
      "range":{"minRow":-3,"maxRow":3.5,"minCol":0,"maxCol":0},"extra":1})");
  ASSERT_FALSE(r.name.isNull());
  const std::string id = r.name.get("id")->asString();
  EXPECT_NE(id, "name-mine");
  EXPECT_EQ(writeJson(r.name, false),
            R"({"id":")" + id + R"(","name":"Data","sheetId":")" + f.t +
                R"(","scope":"worksheet","scopeSheetId":")" + f.t +
                R"(","description":"x","range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0}})");
  // It is what a reload keeps.
  WorkbookModel copy;
  ASSERT_TRUE(copy.load(f.m.serialize()).ok);
  // Saving and loading must give back an equal record, so what add returns is already in its final
  // form.
  EXPECT_EQ(copy.definedNameById(id), r.name);
}

TEST(DefinedNames, FiveHundredIsTheLimit) {
  NamesFixture f;
  for (int i = 0; i < 500; ++i)
    ASSERT_FALSE(f.add(R"({"name":"name_)" + std::to_string(i) + R"(","formula":"=1"})").name.isNull());
  // The fixture starts without names, so this is the 501st. The entry itself is valid and fails on
  // the count alone.
  const auto r = f.add(R"({"name":"more","formula":"=1"})");
  EXPECT_TRUE(r.name.isNull());
  EXPECT_EQ(r.failure, kTooManyDefinedNames);
}

TEST(DefinedNames, UpdateAndRemove) {
  NamesFixture f;
  const std::string id = f.add(R"({"name":"Rate","formula":"=0.2"})").name.get("id")->asString();
  f.add(R"({"name":"Other","formula":"=1"})");
  struct Case {
    const char* name;
    const char* patch;
    bool accepted;
  };
  // The patches build on each other, so their order matters: the name is "Tax" after the first,
  // and the range patch replaces the formula. "other" collides with "Other" because case is
  // ignored.
  const Case cases[] = {
      {"rename", R"({"name":"Tax"})", true},
      {"rename onto another", R"({"name":"other"})", false},
      {"invalid name", R"({"name":"A1"})", false},
      {"formula to range", R"({"range":{"minRow":0,"maxRow":4,"minCol":1,"maxCol":1}})", true},
      {"lone equals", R"({"formula":"="})", false},
      {"scope to a sheet", R"({"scope":"worksheet"})", true},
  };
  for (const auto& c : cases) {
    const JsonValue before = f.m.definedNameById(id);
    const auto r = f.m.updateDefinedName(id, json(c.patch));
    EXPECT_EQ(!r.name.isNull(), c.accepted) << c.name;
    if (!c.accepted) {
      // A refused patch must leave the record exactly as it was, with no part of it applied.
      EXPECT_EQ(f.m.definedNameById(id), before) << c.name;
    }
  }
  const JsonValue n = f.m.definedNameById(id);
  EXPECT_EQ(n.get("name")->asString(), "Tax");
  EXPECT_FALSE(n.get("formula"));
  // The patch gave a scope but no scope sheet, so one was filled in; going back to workbook scope
  // below removes it again.
  EXPECT_EQ(n.get("scopeSheetId")->asString(), f.t);
  EXPECT_TRUE(f.m.updateDefinedName(id, json(R"({"scope":"workbook"})")).failure.empty());
  EXPECT_FALSE(f.m.definedNameById(id).get("scopeSheetId"));
  EXPECT_TRUE(f.m.removeDefinedName(id));
  EXPECT_FALSE(f.m.removeDefinedName(id));
  EXPECT_TRUE(f.m.definedNameById(id).isNull());
}

TEST(DefinedNames, AnUnchangedLoadedNameMayStay) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(R"({"sheets":[{"id":"sheet-a","name":"A"}],
      "namedRanges":[{"id":"name-1","name":"old name","sheetId":"sheet-a","formula":"=1"}]})")
                  .ok);
  // "old name" contains a space and couldn't be added today, but loading keeps it. A patch that
  // leaves the name alone passes, while one that sets another invalid name is refused.
  EXPECT_TRUE(m.updateDefinedName("name-1", json(R"({"description":"kept"})")).failure.empty());
  EXPECT_EQ(m.definedNameById("name-1").get("description")->asString(), "kept");
  EXPECT_FALSE(m.updateDefinedName("name-1", json(R"({"name":"still bad"})")).failure.empty());
}

}  // namespace
}  // namespace tavro::model
