/*
 * Turns a component resource and a Pascal source into one list of script lines and builds that
 * list into a component. The form part is read first, because the code part decides by the lines
 * already there whether to reuse the closing line or to write a head of its own. Both fill a
 * private list, which reaches the caller only after both reads succeed.
 */
#include "script/app/filepair.h"

#include "foundation/kivlib.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamfile.h"
#include "platform/core/streamstring.h"
#include "script/app/tkivscript.h"

#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

const QString kCodeMark = u"::::"_s;

void readFormLines(const QString &fileName, TStringList &lines)
{
    if (!QFile::exists(fileName))
        return;
    TFileStream input(fileName, fmOpenRead | fmShareDenyNone);
    TStringStream text;
    ObjectResourceToText(&input, &text);
    lines.SetText(text.DataString());
    if (lines.Count() == 0)
        return;
    // The resource text opens with the object's own header and closes with its "end". The header
    // becomes ".:", and the blank left for the "end" is the line readCodeLines overwrites with its
    // mark.
    lines.Put(0, u".:"_s);
    lines.Put(lines.Count() - 1, QString());
}

void readCodeLines(const QString &fileName, TStringList &lines)
{
    if (!QFile::exists(fileName))
        return;
    TStringList code;
    code.LoadFromFile(fileName);
    int i = 0;
    // The word has to stand alone on its line, in any case; a source without it adds nothing.
    while (i < code.Count()
        && code.Get(i).trimmed().compare(u"implementation"_s, Qt::CaseInsensitive) != 0)
        ++i;
    if (i == code.Count())
        return;
    if (lines.Count() > 0) {
        lines.Put(lines.Count() - 1, kCodeMark);
    } else {
        lines.Add(u".:"_s);
        lines.Add(kCodeMark);
    }
    static const QString ends[] = {u"initialization"_s, u"finalization"_s, u"end."_s};
    for (++i; i < code.Count(); ++i) {
        const QString line = code.Get(i);
        const QString word = line.trimmed();
        // Only a line holding nothing but one of these words stops the copy, so the "end;" of a
        // routine passes; without such a line the source is read to its end.
        if (std::any_of(std::begin(ends), std::end(ends),
                [&](const QString &end) { return word.compare(end, Qt::CaseInsensitive) == 0; }))
            break;
        lines.Add(line);
    }
    // Appended, not written over the last code line, which may hold code.
    lines.Add(kCodeMark);
}

} // namespace

bool ReadFilePairLines(const QString &name, TStrings *lines)
{
    TStringList pair;
    try {
        readFormLines(ProgramFilePath(name + u".DFM"_s), pair);
        readCodeLines(ProgramFilePath(name + u".PAS"_s), pair);
    } catch (const Exception &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    if (pair.Count() == 0)
        return false;
    lines->AddStrings(&pair);
    return true;
}

TComponent *BuildFilePair(TKIVCustomApp *app, TComponent *component, const QString &name)
{
    TStringList lines;
    if (!ReadFilePairLines(name, &lines))
        return nullptr;
    OwnedPtr<TKIVScript> script(TKIVScript::Create(app));
    script->LoadSource(&lines);
    return script->Execute(component);
}

} // namespace kiv
