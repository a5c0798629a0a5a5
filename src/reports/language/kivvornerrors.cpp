/*
 * Turns an error code and its values into the message text and raises the error on a run.
 * VornErrorFormat looks the format up, FormatVornError fills it, and VornError records, reports
 * and, unless told to go on, ends the run by an exception. The format table is indexed directly by
 * the code, so its order must follow the enum.
 */
#include "reports/language/kivvornerrors.h"

#include "platform/core/exceptions.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornmain.h"

#include <array>

namespace kiv {

namespace {

// Kept as written, the slips of codes 8 and 21 and the lone CR of code 12 included: stored
// reports and their callers compare these texts.
constexpr std::array<std::u16string_view, kVornErrCodeCount> kFormats {
    u"Ошибка подготовки скрипта",
    u"Неизвестный ключ \"%s\"",
    u"В -GroupBy задано неизвестное имя поля: %s",
    u"Индекс номера группировки %s в RefreshBy выходит за пределы массива",
    u"Ошибка -RepBuild. Не указана основная SQL-таблица отчета!",
    u"Не найдено ни одно известное поле в ключе -Cross: %s",
    u"Не найдено поле в ключе -Cross: %s",
    u"Не найдено поле %s в OrderBy в ключе -Cross",
    u"Поле %s, заданное в OrderBy в ключе -Cross, не явлется Head-полем",
    u"В -Cross Case неверно задан знак попадания в строке \"%s\"",
    u"Не удалось создать каталог: %s",
    u"Не удалось создать файл: %s",
    u"Файл отчета %s занят и не может быть использован!\rОсвободите файл для использования, или "
    u"поменяйте имя файла отчета!",
    u"Ошибка: Не открыт запрос отчета!",
    u"Ошибка номер %s открытия файла: %s\r\nВозможно файл заблокирован другой программой.",
    u"Неправильно задан ключ -ColSpan %s,%s",
    u"Не найдено продолжение ключа -Switch",
    u"Переполнен стек вызова вложенных процедур -Sub \"%s\"",
    u"Не верно задан формат отчета: %s",
    u"Для поля %s указан неизвестный тип %s",
    u"Ошибка: %s",
    u"Не верный тип поля: %s",
    u"В форматированной строке не найдено поле %s",
    u"В формулах форматированной строки не может быть вложенных конструкций",
    u"В форматированной строке не найдено начало для конструкции [&...]",
    u"Не найдена таблица с псевдонимом \"%s\" при определении свойств поля с именем \"%s\"",
    u"Ошибка в формуле: %s",
    u"Не найден файл: %s",
    u"Не найдена метка для перехода по -GoTo: %s",
    u"Неизвестное поле \"%s\" в -ColOrder",
    u"Некорректный номер Cross:%d в -ColOrder. Должен быть от %d до %d",
    u"В -ColOrder в Cross:%d указано не верное Body-поле \"%s\"",
};

} // namespace

AnsiString VornErrorFormat(TVornErrCode code)
{
    // An enum based on int can hold values outside its names, so both ends are checked before the
    // table is indexed.
    if (int(code) < 0 || int(code) >= kVornErrCodeCount)
        return {};
    const std::u16string_view format = kFormats[std::size_t(code)];
    return toAnsi(QStringView(format.data(), qsizetype(format.size())));
}

// Values are taken from left to right: code 30 with 3, 1 and 5 gives "Cross:3" and the range from
// 1 to 5. Surplus values are ignored.
AnsiString FormatVornError(TVornErrCode code, TVornErrArgs args)
{
    const AnsiString format = VornErrorFormat(code);
    AnsiString text;
    text.reserve(format.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (c != '%' || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        const char kind = format[i + 1];
        if (kind == 's' || kind == 'd') {
            if (next != args.end())
                text += (next++)->Text();
            ++i;
        } else if (kind == '%') {
            text += '%';
            ++i;
        } else {
            // Before an unknown letter the percent sign is kept, and the letter itself is copied
            // on the next turn.
            text += c;
        }
    }
    return text;
}

void VornError(TRF *run, TVornErrCode code, TVornErrArgs args, bool goOn)
{
    VornStopped = true;
    const AnsiString text = FormatVornError(code, args);
    // With no run there is nowhere to report, so the abort is raised even when goOn was asked for.
    if (!run)
        throw EAbort(QString());
    TVornErr *recorded = nullptr;
    if (run->Pars)
        recorded = &run->Pars->Errs.Add(run->Pars->Pos, code, text);
    if (run->OnError) {
        // Without a token list nothing was recorded, yet the handler still needs an error. This
        // local one lives only during the call, so a handler must not keep the pointer.
        TVornErr standalone {run->Pars ? run->Pars->Pos : 0, code, text};
        run->OnError(recorded ? recorded : &standalone);
    } else {
        run->AddMessage({}, true, true);
        run->AddMessage(text, true, false);
        if (!goOn)
            VornPause(run, false, true);
    }
    if (goOn)
        return;
    // The end actions run before the exception because it leaves through the key loop, past the
    // normal finish. A check-only run skips them.
    if (run->OnExit && !(run->Pars && run->Pars->CheckOnly))
        run->RunEndActions();
    throw EAbort(QString());
}

} // namespace kiv
