/*
 * Checks how embedded site files are served, from brotli-packed entries to a response with status,
 * type, headers and body. TestSite builds such entries in memory, and ResourceStore finds one by
 * request path and unpacks it. The tests tell apart 200 for a served file, 404 for an unknown one,
 * 400 for a malformed path and 500 for damaged data. The last test does the same with generated
 * entries and compares them with the files they came from.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tavro/host/embedded_resource.hpp"
#include "tavro/host/mime_types.hpp"
#include "tavro/host/resource_store.hpp"

namespace tavro::host {

// Declared outside the unnamed namespace because it needs external linkage to match the generated
// definition.
std::span<const EmbeddedResource> fixtureSiteResources();  // generated from tests/fixture-site

namespace {

std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  // Holds the room in the buffer on the way in and the number of packed bytes on the way out; the
  // string is then cut to that length.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A site built in memory, as the embedder would generate it.
class TestSite {
 public:
  TestSite& add(std::string path, std::string content) {
    // The unpacked size is kept beside the packed bytes, because an entry states both.
    files_.push_back({std::move(path), brotli(content), content.size()});
    return *this;
  }
  // A file whose stored bytes and size are given as is.
  TestSite& addRaw(std::string path, std::string packed, std::size_t size) {
    files_.push_back({std::move(path), std::move(packed), size});
    return *this;
  }
  // Rebuilds the list on each call, so files must be added before it is called. The returned span
  // views entries_ and the entries point into files_, so the site must outlive their use, and a
  // second call invalidates the earlier span.
  std::span<const EmbeddedResource> entries() {
    entries_.clear();
    for (const auto& f : files_) {
      entries_.push_back({f.path, mimeTypeForPath(f.path),
                          reinterpret_cast<const unsigned char*>(f.packed.data()), f.packed.size(),
                          f.size});
    }
    return entries_;
  }

 private:
  struct File {
    std::string path;
    std::string packed;
    std::size_t size;
  };
  // A deque does not move its elements when one is added at the end, so pointers into the packed
  // strings stay valid. A vector could move them, and short strings keep their bytes inside the
  // object.
  std::deque<File> files_;
  std::vector<EmbeddedResource> entries_;
};

constexpr char kIndex[] = "<!doctype html><title>Editor</title><script src=\"app.js\"></script>";

class ResourceStoreTest : public ::testing::Test {
 protected:
  ResourceStoreTest() {
    // The wasm content is given with its length of 8 because it starts with a NUL byte, and as a
    // plain C string it would be empty.
    site_.add("editor/index-study.html", kIndex)
        .add("editor/app.js", "export const x = 1;\n")
        .add("editor/a b.css", "body{}")
        .add("engine/tavro-engine.wasm", std::string("\0asm\1\0\0\0", 8))
        .add("etc/passwd", "inside the site, harmless");
  }
  TestSite site_;
};

TEST_F(ResourceStoreTest, ServesFilesByPathWithTheirTypes) {
  const ResourceStore store(site_.entries());
  // The rows show what is done to a path before the lookup: one leading slash is dropped, the
  // query and fragment are cut off, and %20 becomes a space. Text types get a charset in the
  // header, wasm does not.
  const struct {
    const char* request;
    const char* mime;
    const char* contentType;
  } cases[] = {
      {"editor/index-study.html", "text/html", "text/html; charset=utf-8"},
      {"/editor/index-study.html", "text/html", "text/html; charset=utf-8"},
      {"/editor/index-study.html?activity=a1#x", "text/html", "text/html; charset=utf-8"},
      {"editor/app.js", "text/javascript", "text/javascript; charset=utf-8"},
      {"editor/a%20b.css", "text/css", "text/css; charset=utf-8"},
      {"engine/tavro-engine.wasm", "application/wasm", "application/wasm"},
  };
  for (const auto& c : cases) {
    const auto response = store.fetch(c.request);
    EXPECT_EQ(response.status, 200) << c.request;
    EXPECT_EQ(response.mimeType, c.mime) << c.request;
    // Reads the header by position, so Content-Type has to stay first.
    EXPECT_EQ(response.headers().at(0),
              (std::pair<std::string, std::string>{"Content-Type", c.contentType}))
        << c.request;
  }
  EXPECT_EQ(store.fetch("editor/index-study.html").body, kIndex);
  EXPECT_EQ(store.fetch("engine/tavro-engine.wasm").body, std::string("\0asm\1\0\0\0", 8));
}

TEST_F(ResourceStoreTest, EveryResponseCarriesThePolicyAndNosniff) {
  const ResourceStore store(site_.entries());
  // The three requests cover a served file, an unknown one and a refused path, so error responses
  // must carry the same headers.
  for (const char* request : {"editor/app.js", "missing.js", "../x"}) {
    const auto headers = store.fetch(request).headers();
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[1].first, "Content-Security-Policy");
    EXPECT_TRUE(headers[1].second.starts_with("default-src 'self';")) << request;
    EXPECT_EQ(headers[2],
              (std::pair<std::string, std::string>{"X-Content-Type-Options", "nosniff"}));
  }
}

TEST_F(ResourceStoreTest, LargeAndEmptyFilesSurviveTheRoundTrip) {
  // The fixed seed makes the noise the same on each run. Random bytes hardly shrink, so the packed
  // data is large too.
  std::mt19937 random(7);
  std::string noise(300'000, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  site_.add("engine/big.bin", noise).add("editor/empty.txt", "");
  const ResourceStore store(site_.entries());
  EXPECT_EQ(store.fetch("engine/big.bin").body, noise);
  const auto empty = store.fetch("editor/empty.txt");
  // An empty file is found and served; it must not be taken for a missing one.
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");
}

TEST_F(ResourceStoreTest, UnknownPathsAre404) {
  const ResourceStore store(site_.entries());
  // Names are matched exactly, so case and a trailing space count. "%252e%252e" is decoded only
  // once, to the literal name "%2e%2e", which is merely unknown and not a step upwards.
  for (const char* request : {"editor/missing.js", "Editor/index-study.html", "editor/app.js.map",
                              "editor/app.js%20", "%252e%252e/etc/passwd"}) {
    EXPECT_EQ(store.fetch(request).status, 404) << request;
  }
}

TEST_F(ResourceStoreTest, PathsThatLeaveOrBendTheSiteAreRefused) {
  // Escapes are decoded before the path is judged, so "%2e%2e" counts as ".." and "%2f" as a
  // slash. Dot segments, empty segments, backslashes, NUL bytes and broken escapes such as "%zz"
  // or "%2" are refused with 400, as is a path that is empty or ends in a slash.
  const ResourceStore store(site_.entries());
  // "etc/passwd" exists inside the site: a traversal that normalised would reach it.
  for (const char* request :
       {"editor/../../etc/passwd", "editor/../etc/passwd", "../etc/passwd", "%2e%2e/etc/passwd",
        "editor/%2E%2E/etc/passwd", "editor%2f..%2f..%2fetc/passwd", "editor/./index-study.html",
        "editor//index-study.html", "//etc/passwd", "editor\\..\\etc\\passwd",
        "editor/%5c../etc/passwd", "editor/index-study.html%00.png", "editor/%zz", "editor/%2", "",
        "/", "editor/"}) {
    const auto response = store.fetch(request);
    EXPECT_EQ(response.status, 400) << request;
    // "harmless" is a word from the file at etc/passwd, so this shows that its content does not
    // come along with the error.
    EXPECT_EQ(response.body.find("harmless"), std::string::npos) << request;
  }
}

TEST_F(ResourceStoreTest, AddressesOfOtherSchemesOrHostsAreNotServed) {
  const ResourceStore store(site_.entries());
  EXPECT_EQ(store.fetchUri("tavro://app/editor/app.js").status, 200);
  EXPECT_EQ(store.fetchUri("tavro://app/editor/app.js?v=2").status, 200);
  // An address that is not the site's own gets 404, and so does the right host without a path,
  // although fetch("") answers 400.
  for (const char* uri : {"tavro://other/editor/app.js", "tavro://app.evil/editor/app.js",
                          "tavro://app", "http://app/editor/app.js", "editor/app.js"}) {
    EXPECT_EQ(store.fetchUri(uri).status, 404) << uri;
  }
}

TEST_F(ResourceStoreTest, DamagedDataIsAnErrorNotGarbage) {
  // Unpacks to 5 bytes. The damaged entries are the stream without its last byte, then the whole
  // stream with a stated size that is too small (4) or too large (9). A size mismatch in either
  // direction must fail.
  const std::string good = brotli("hello");
  site_.addRaw("editor/cut.js", good.substr(0, good.size() - 1), 5)
      .addRaw("editor/wrong-size.js", good, 4)
      .addRaw("editor/short-size.js", good, 9);
  const ResourceStore store(site_.entries());
  for (const char* request : {"editor/cut.js", "editor/wrong-size.js", "editor/short-size.js"}) {
    EXPECT_EQ(store.fetch(request).status, 500) << request;
  }
}

TEST(ResourceStoreFallback, AnEmptySiteStillShowsAPageSayingTheEditorIsMissing) {
  // With no entries, the editor's start page is replaced by a built-in notice with status 200,
  // while other paths stay unknown.
  const ResourceStore store({});
  const auto page = store.fetch("editor/index-study.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.mimeType, "text/html");
  EXPECT_NE(page.body.find("editor was not built"), std::string::npos);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);  // it loads under the same policy
  EXPECT_EQ(store.fetch("editor/app.js").status, 404);
}

TEST(MimeTypes, ByExtensionIgnoringCase) {
  // The type follows the part after the last dot of the file name. "dir.d/file" has a dot only in
  // its folder, "trailing." has nothing after it and "gz" is not a known type, so all three get
  // the general binary type.
  const struct {
    const char* path;
    const char* mime;
  } cases[] = {
      {"a.HTML", "text/html"},
      {"a.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.svg", "image/svg+xml"},
      {"fonts/x.woff2", "font/woff2"},
      {"img/Logo.PNG", "image/png"},
      {"README", "application/octet-stream"},
      {"dir.d/file", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
      {"a.tar.gz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mimeTypeForPath(c.path), c.mime) << c.path;
  EXPECT_EQ(contentTypeHeader("image/png"), "image/png");
  // SVG is an image type but also XML text, so it gets a charset where PNG does not.
  EXPECT_EQ(contentTypeHeader("image/svg+xml"), "image/svg+xml; charset=utf-8");
}

std::string readFixture(const std::string& relative) {
  // Opening at the end makes tellg give the file's size; the position must then go back to the
  // start before reading.
  std::ifstream in(std::filesystem::path(TAVRO_FIXTURE_SITE_DIR) / relative,
                   std::ios::binary | std::ios::ate);
  std::string data(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

TEST(ResourceEmbedder, GeneratesEveryFileOfTheSiteKeyedByRelativePath) {
  const auto entries = fixtureSiteResources();
  std::vector<std::string> paths;
  for (const auto& entry : entries) paths.emplace_back(entry.path);
  // The comparison covers the order as well as the names, so a file added to the fixture site has
  // to be entered here at its place.
  EXPECT_EQ(paths, (std::vector<std::string>{"editor/app.js", "editor/index-study.html",
                                             "engine/tiny.wasm"}));
  const ResourceStore store(entries);
  for (const auto& path : paths) {
    const auto response = store.fetch(path);
    ASSERT_EQ(response.status, 200) << path;
    // Compares with the source file, which shows that embedding, packing and unpacking together
    // lose nothing.
    EXPECT_EQ(response.body, readFixture(path)) << path;
  }
  EXPECT_EQ(store.fetch("engine/tiny.wasm").mimeType, "application/wasm");
}

}  // namespace
}  // namespace tavro::host
