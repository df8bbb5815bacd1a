/*
 * Turns a workbook into the bytes of an ODS package, entirely in memory. A JSON document is first
 * loaded into a model; the model is then built into named parts with the help of a calculation
 * engine, and the parts are zipped with libzip into a growing buffer that is read back at the end.
 * Each step that fails ends the export with a message.
 */
#include "tavro/formats/ods_export.hpp"

#include <zip.h>

#include <cstdio>
#include <memory>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/base64.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::formats {
namespace {

ExportResult failure(std::string message) {
  ExportResult r;
  r.error = std::move(message);
  return r;
}

// Libzip sources are reference counted, so this gives up one reference rather than necessarily
// destroying the source.
struct SourceFree {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct ArchiveDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

// The order of the parts matters: the first is stored uncompressed, so the mimetype must lead the
// list.
ExportResult zipOdsParts(const std::vector<document::PackagePart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) return failure("The ODS package could not be created.");
  // The archive takes a reference of its own and drops it on close; ours keeps the bytes.
  zip_source_keep(buffer.get());
  std::unique_ptr<zip_t, ArchiveDiscard> archive(
      zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    // The archive never took over the extra reference, so it is dropped here; the smart pointer
    // drops the other.
    zip_source_free(buffer.get());
    return failure("The ODS package could not be created.");
  }
  // Decoded pictures live until the archive is closed.
  std::vector<std::string> decoded;
  // Libzip is given pointers into these strings, not copies. Growing the vector would move them,
  // and a short string holds its bytes inside the object, so its pointer would dangle.
  decoded.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    const std::string* bytes = &part.bytes;
    if (part.base64) {
      auto raw = document::decodeBase64(part.bytes);
      if (!raw) return failure("The ODS package could not be written.");
      decoded.push_back(std::move(*raw));
      bytes = &decoded.back();
    }
    // The final 0 leaves the bytes with their owner; they must stay in place until zip_close.
    zip_source_t* data = zip_source_buffer(archive.get(), bytes->data(), bytes->size(), 0);
    if (data == nullptr) return failure("The ODS package could not be written.");
    const zip_int64_t index =
        zip_file_add(archive.get(), part.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // The archive owns the source only after a successful add.
      zip_source_free(data);
      return failure("The ODS package could not be written.");
    }
    // Readers recognise the format by the uncompressed mimetype at the start of the file; the
    // rest is deflated lightly, which keeps large sheets small at little cost.
    const bool stored = i == 0;
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                 stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 1) != 0) {
      return failure("The ODS package could not be written.");
    }
  }
  // The entries are read and compressed only now. A successful close also frees the archive, so
  // the pointer must be released before its deleter could discard it again; after a failure the
  // deleter does the cleanup.
  if (zip_close(archive.get()) != 0) return failure("The ODS package could not be written.");
  archive.release();

  ExportResult result;
  zip_stat_t st;
  // The size means something only when its valid bit is set.
  if (zip_source_stat(buffer.get(), &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
      zip_source_open(buffer.get()) != 0) {
    return failure("The ODS package could not be read back.");
  }
  result.bytes.resize(st.size);
  const zip_int64_t read = zip_source_read(buffer.get(), result.bytes.data(), st.size);
  zip_source_close(buffer.get());
  // A short read counts as a failure, so a truncated package is never returned as a success.
  if (read < 0 || static_cast<zip_uint64_t>(read) != st.size) {
    return failure("The ODS package could not be read back.");
  }
  result.ok = true;
  return result;
}

ExportResult exportOds(const model::WorkbookModel& workbook) {
  calc::CalculationEngine engine(&workbook);
  document::OdsBuild built = document::buildOdsParts(workbook, engine);
  if (!built.ok) return failure(built.error);
  ExportResult result = zipOdsParts(built.parts);
  result.warnings = std::move(built.warnings);
  return result;
}

ExportResult exportOds(const model::JsonValue& document) {
  model::WorkbookModel workbook;
  const model::LoadResult loaded = workbook.loadDocument(document);
  if (!loaded.ok) return failure(loaded.failure);
  return exportOds(workbook);
}

}  // namespace tavro::formats
