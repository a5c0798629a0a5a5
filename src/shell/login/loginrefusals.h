#pragma once

#include <QString>

namespace kiv {

inline constexpr char16_t kUserNotKnown[] = u"Пользователь или пароль не определен!";
inline constexpr char16_t kBreakInWarning[]
    = u"Попытка взлома системы! Послано сообщение Главному системному администратору!";
// The pause before the warning, from the third refusal on.
inline constexpr int kRefusalPauseMs = 7000;
inline constexpr int kRefusalsBeforePause = 2;

// The refused user checks of the process; the count is never reset, an accepted login
// included. Refuse shows the attention text for the first two, and from the third on blocks
// for kRefusalPauseMs (through the platform's Sleep, which tests replace) before the warning.
class TLoginRefusals
{
public:
    void Refuse();
    int Count() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace kiv
