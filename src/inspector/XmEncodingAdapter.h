#pragma once
// A document's single-byte encoding object as the character set of the
// inspector's AnsiChar rows.
#include <string_view>

#include "data/XmEncodings.h"
#include "inspector/DataInspector.h"

class TXmEncodingAdapter : public TSingleByteEncoding {
 public:
  // Not owned: the document's encoding outlives the rows that use it.
  explicit TXmEncodingAdapter(const TXmEncoding& encoding) : encoding_(encoding) {}
  String GetString(const TBytes& bytes) const override;
  // A character the set lacks gives no byte, so the row refuses the text
  // instead of writing a stand-in character.
  TBytes GetBytes(std::wstring_view text) const override;
  const TXmEncoding& Encoding() const { return encoding_; }

 private:
  const TXmEncoding& encoding_;
};
