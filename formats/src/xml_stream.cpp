/*
 * Drives Expat over XML that arrives in chunks and passes its events to an XmlHandler. The static
 * callbacks reach the handler through a Session, and after each event afterCallback checks whether
 * the handler wants to stop. A stopped parse makes XmlRun::feed return false, which in turn ends
 * the archive read that supplies the chunks. finish closes the document and returns the first
 * failure, if there was one.
 */
#include "xml_stream.hpp"

#include <expat.h>

#include <memory>

namespace tavro::formats::detail {
namespace {

// An XML name cannot contain this character, so the last one in a reported name always ends the
// namespace.
constexpr char kNamespaceSeparator = '|';

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

struct Session {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::optional<std::string> failure;
};

void stopWith(Session& session, std::string message) {
  // The first message is kept, because Expat can still deliver an event after a stop, such as the
  // end of an empty element.
  if (!session.failure) session.failure = std::move(message);
  XML_StopParser(session.parser, XML_FALSE);
}

void afterCallback(Session& session) {
  // Failure is tested before done, so it wins when a handler has set both.
  if (session.handler->failureText) {
    stopWith(session, *session.handler->failureText);
  } else if (session.handler->done) {
    XML_StopParser(session.parser, XML_FALSE);
  }
}

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& session = *static_cast<Session*>(data);
  session.handler->startElement(name, attributes);
  afterCallback(session);
}

void onEnd(void* data, const XML_Char* name) {
  auto& session = *static_cast<Session*>(data);
  session.handler->endElement(name);
  afterCallback(session);
}

void onText(void* data, const XML_Char* text, int length) {
  auto& session = *static_cast<Session*>(data);
  // Expat's text is not null-terminated, and one run of text may come in several calls, so
  // handlers have to append.
  session.handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
  afterCallback(session);
}

// Workbook parts never carry a document type; refusing one keeps entity expansion out.
void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  stopWith(*static_cast<Session*>(data), "The workbook contains a document type declaration.");
}

// One parse from start to end. Expat holds the address of session_, so the object must stay where
// it was constructed.
class XmlRun {
 public:
  explicit XmlRun(XmlHandler& handler) : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
    session_.parser = parser_.get();
    session_.handler = &handler;
    XML_SetUserData(parser_.get(), &session_);
    XML_SetElementHandler(parser_.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser_.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser_.get(), onDoctype);
  }

  // False once the parse has ended (failure or early stop).
  bool feed(std::string_view chunk, bool last) {
    if (stopped_) return false;
    const auto status =
        XML_Parse(parser_.get(), chunk.data(), static_cast<int>(chunk.size()), last ? 1 : 0);
    if (status == XML_STATUS_OK) {
      stopped_ = last;
      return !last;
    }
    stopped_ = true;
    // An early stop also comes back as an error status. Only when neither the handler nor a
    // callback asked for it is the XML itself at fault.
    if (!session_.failure && !session_.handler->done) {
      session_.failure = std::string("The workbook contains XML that cannot be read (") +
                         XML_ErrorString(XML_GetErrorCode(parser_.get())) + ").";
    }
    return false;
  }

  std::optional<std::string> finish() {
    // The empty last chunk tells Expat that the input is over, which is when a document cut off in
    // the middle is reported.
    if (!stopped_) feed({}, true);
    return session_.failure;
  }

 private:
  Parser parser_;
  Session session_;
  bool stopped_ = false;
};

}  // namespace

std::optional<std::string> parseXmlEntry(ZipEntries& archive, std::string_view entry,
                                         XmlHandler& handler) {
  XmlRun run(handler);
  // An archive error takes precedence. When feed ends the read early, stream reports no error and
  // finish tells why the parse stopped.
  if (auto failure =
          archive.stream(entry, [&](std::string_view chunk) { return run.feed(chunk, false); })) {
    return failure;
  }
  return run.finish();
}

std::optional<std::string> parseXmlText(std::string_view text, XmlHandler& handler) {
  XmlRun run(handler);
  constexpr std::size_t kChunk = 1 << 20;
  // Text of 2.5 MiB goes in as two slices of 1 MiB and a last one of 0.5 MiB; text of exactly 1
  // MiB is sent only as the last chunk.
  while (text.size() > kChunk) {
    if (!run.feed(text.substr(0, kChunk), false)) return run.finish();
    text.remove_prefix(kChunk);
  }
  run.feed(text, true);
  return run.finish();
}

std::string_view localName(std::string_view name) {
  const auto cut = name.rfind(kNamespaceSeparator);
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::optional<std::string_view> attribute(XmlAttributes attributes, std::string_view name) {
  const bool qualified = name.find(kNamespaceSeparator) != std::string_view::npos;
  for (auto at = attributes; at != nullptr && *at != nullptr; at += 2) {
    const std::string_view key = at[0];
    // The returned view points into Expat's memory and is valid only during the start callback, so
    // a handler must copy what it keeps.
    if (qualified ? key == name : localName(key) == name) return std::string_view(at[1]);
  }
  return std::nullopt;
}

}  // namespace tavro::formats::detail
