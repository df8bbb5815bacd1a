#include <gtest/gtest.h>

#include <string>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

JsonValue json(std::string_view text) {
  return *parseJson(text);
}

std::string picture(char fill, std::size_t size) {
  return "data:image/png;base64," + std::string(size, fill);
}

JsonValue objectOf(const WorkbookModel& m, const std::string& sheet) {
  const JsonValue record = m.sheetRecord(sheet);
  return record.get("objects")->asArray().at(0);
}

TEST(PicturePool, PictureBytesAreStoredOnceWhateverTheHistory) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  const std::string data = picture('A', 200000);
  JsonObject raw = json(R"({"type":"image","anchor":{"row":1,"col":1}})").asObject();
  raw.set("src", data);
  const JsonValue added = m.addObject(s, JsonValue(raw));
  const std::string id = added.get("id")->asString();
  EXPECT_EQ(added.get("src")->asString(), data);
  std::vector<WorkbookSnapshot> history;
  for (int i = 0; i < 30; ++i) {
    history.push_back(m.snapshot());
    ASSERT_TRUE(
        m.updateObject(s, id, json(R"({"anchor":{"row":)" + std::to_string(i) + R"(,"col":2}})")));
    // A comment edit copies the sheet's feature records as well.
    m.addComment(s, JsonValue(i), JsonValue(0), "note", "");
  }
  EXPECT_EQ(m.pools().pictures.size(), 1u);
  EXPECT_LT(m.pools().pictures.bytes(), 2 * data.size());
  // The stored record names the picture; every record handed out carries it again.
  const JsonValue& stored = m.sheetById(s)->features->objects[0];
  EXPECT_EQ(stored.get("src"), nullptr);
  ASSERT_NE(stored.get("pictureRefs"), nullptr);
  EXPECT_EQ(objectOf(m, s).get("src")->asString(), data);
  EXPECT_EQ(objectOf(m, s).get("pictureRefs"), nullptr);
  // An old snapshot still shows the picture.
  WorkbookModel old(history.front());
  EXPECT_EQ(objectOf(old, s).get("src")->asString(), data);
  EXPECT_EQ(objectOf(old, s).get("anchor")->get("col")->asNumber(), 1);
}

TEST(PicturePool, DocumentsCarryPicturesAndIdsFromOutsideAreIgnored) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  JsonObject raw = json(R"({"type":"image"})").asObject();
  raw.set("src", picture('B', 4000));
  const std::string id = m.addObject(s, JsonValue(raw)).get("id")->asString();
  // A patch naming a pool id is not trusted; a patch with new data replaces the picture.
  ASSERT_TRUE(m.updateObject(s, id, json(R"({"pictureRefs":{"src":7},"name":"p"})")));
  EXPECT_EQ(objectOf(m, s).get("src")->asString(), picture('B', 4000));
  JsonObject patch;
  patch.set("src", picture('C', 4000));
  ASSERT_TRUE(m.updateObject(s, id, JsonValue(patch)));
  EXPECT_EQ(objectOf(m, s).get("src")->asString(), picture('C', 4000));
  patch.set("src", "data:image/png;base64,AAAA");
  ASSERT_TRUE(m.updateObject(s, id, JsonValue(patch)));
  EXPECT_EQ(objectOf(m, s).get("src")->asString(), "data:image/png;base64,AAAA");

  // Saved and opened again: the picture is in the document; a file's own ids mean nothing.
  patch.set("src", picture('D', 3000));
  ASSERT_TRUE(m.updateObject(s, id, JsonValue(patch)));
  const std::string text = m.serialize(false);
  EXPECT_NE(text.find(picture('D', 3000)), std::string::npos);
  EXPECT_EQ(text.find("pictureRefs"), std::string::npos);
  WorkbookModel reopened;
  ASSERT_TRUE(reopened.load(text).ok);
  EXPECT_EQ(objectOf(reopened, reopened.sheetIds()[0]).get("src")->asString(), picture('D', 3000));
  WorkbookModel forged;
  ASSERT_TRUE(
      forged
          .load(
              R"({"sheets":[{"id":"s","name":"S","objects":[{"type":"image","pictureRefs":{"src":0}}]}]})")
          .ok);
  EXPECT_EQ(objectOf(forged, "s").get("src"), nullptr);
}

}  // namespace
}  // namespace tavro::model
