#pragma once

namespace kiv {

class TStream;

enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText, sofUTF8Text };

// The form of the component stream at the stream's position (which it leaves unchanged): binary
// when it starts with "TPF0"; text when its first word (after blanks and a UTF-8 byte-order
// mark, which gives sofUTF8Text) is object, inherited or inline in any letter case.
TStreamOriginalFormat TestStreamFormat(TStream *stream);

} // namespace kiv
