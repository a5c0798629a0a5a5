/*
 * Keeps the stream and sets both roots together, so SetRoot also replaces a differing lookup root.
 */
#include "platform/classes/tfiler.h"

namespace kiv {

TFiler::TFiler(TStream *stream)
    : m_stream(stream)
{ }

TFiler::~TFiler() = default;

void TFiler::SetRoot(TComponent *root)
{
    m_root = root;
    m_lookupRoot = root;
}

} // namespace kiv
