#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kiv {

// N texts that most objects leave empty (a descriptor's parameter keyword, default value,
// parent field...): held out of line only once one of them is set that is not empty. Until then
// each reads back as it was set, a null text as null and an empty one as empty, so that nothing
// tells the two ways apart.
template<std::size_t N> class TSparseTexts
{
    static_assert(N <= 8);

public:
    const QString &operator[](std::size_t index) const
    {
        if (m_texts)
            return (*m_texts)[index];
        return (m_emptySet >> index) & 1U ? emptyText() : nullText();
    }
    void set(std::size_t index, const QString &text)
    {
        if (!m_texts) {
            if (text.isEmpty()) {
                const auto bit = std::uint8_t(1U << index);
                m_emptySet = text.isNull() ? std::uint8_t(m_emptySet & ~bit)
                                           : std::uint8_t(m_emptySet | bit);
                return;
            }
            m_texts = std::make_unique<std::array<QString, N>>();
            for (std::size_t i = 0; i < N; ++i)
                if ((m_emptySet >> i) & 1U)
                    (*m_texts)[i] = emptyText();
        }
        (*m_texts)[index] = text;
    }
    // Whether the texts are held out of line (for tests).
    bool isHeld() const { return m_texts != nullptr; }

private:
    static const QString &nullText()
    {
        static const QString text;
        return text;
    }
    static const QString &emptyText()
    {
        static const QString text = QStringLiteral("");
        return text;
    }

    std::unique_ptr<std::array<QString, N>> m_texts;
    // Which texts were set empty (not null) while none is held.
    std::uint8_t m_emptySet = 0;
};

} // namespace kiv
