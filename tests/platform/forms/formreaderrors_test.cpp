// What a setup developer reads when a stored form cannot be read: the reader's own Russian texts,
// with the form, the component and the line, not the component library's English.
#include "platform/classes/treader.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/core/varianttesting.h"
#include "platform/forms/kernel/tcustomform.h"

#include <gtest/gtest.h>

namespace kiv::formreaderrors_test {
using namespace Qt::StringLiterals;

void readForm(const QString &text)
{
    TStringStream input(text);
    TReader reader(&input);
    const OwnedPtr<TComponent> form(reader.ReadRootComponent(nullptr));
}

struct Case
{
    const char *name;
    const char16_t *text;
    const char16_t *message;
};

// Binary data a control's own reader refuses ("Invalid … data" of the library before).
const Case kCases[] = {
    {"an image list's pictures",
        u"object Form1: TForm\r\n  object Images: TImageList\r\n"
        u"    Bitmap = {01000000E8030000}\r\n  end\r\nend",
        u"Недопустимые данные свойства 'Bitmap' компонента 'Images' в форме 'Form1' on line 3"},
    {"a tree view's nodes",
        u"object Form1: TForm\r\n  Caption = 'x'\r\n  object Tree: TTreeView\r\n"
        u"    Left = 1\r\n    Items.Data = {FFFFFFFF}\r\n  end\r\nend",
        u"Недопустимые данные свойства 'Items.Data' компонента 'Tree' в форме 'Form1' on line 5"},
    {"a list view's items",
        u"object Form1: TForm\r\n  object List: TListView\r\n    Items.Data = {FFFFFFFF}\r\n"
        u"  end\r\nend",
        u"Недопустимые данные свойства 'Items.Data' компонента 'List' в форме 'Form1' on line 3"},
    {"two components of one name",
        u"object Form1: TForm\r\n  object Panel1: TPanel\r\n  end\r\n"
        u"  object PANEL1: TPanel\r\n  end\r\nend",
        u"В форме 'Form1' уже есть компонент 'PANEL1' on line 4"},
};

TEST(FormReadErrors, NameTheFormTheComponentAndTheLineInRussian)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf<Exception>([&] { readForm(QString::fromUtf16(c.text)); }),
            QString::fromUtf16(c.message));
    }
}

} // namespace kiv::formreaderrors_test
