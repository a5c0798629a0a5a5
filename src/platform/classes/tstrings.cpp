/*
 * Builds the string list operations on a few primitives expected from a descendant, chiefly Get,
 * GetCount, Insert, Delete and Clear. Names and values, plain text and delimited text are views of
 * the same lines, worked out on each call. Larger changes such as SetText, Move and Assign run
 * between BeginUpdate and EndUpdate, whose nesting count turns their steps into one change
 * reported through SetUpdateState. A descendant that holds objects also overrides GetObject and
 * PutObject, which store nothing here.
 */
#include "platform/classes/tstrings.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/decodetext.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamfile.h"
#include "platform/core/strutils.h"

#include <algorithm>

namespace kiv {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

TObject *TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::Put(int index, const QString &text)
{
    BeginUpdate();
    // The object is read first because Delete takes the whole entry away.
    TObject *object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
    EndUpdate();
}

void TStrings::PutObject(int, TObject *) { }

void TStrings::InsertObject(int index, const QString &text, TObject *object)
{
    Insert(index, text);
    PutObject(index, object);
}

int TStrings::Add(const QString &text)
{
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const QString &text, TObject *object)
{
    // The index comes from Add, since a descendant may place the text elsewhere than at the end.
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(TStrings *strings)
{
    BeginUpdate();
    for (int i = 0; i < strings->GetCount(); ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
    EndUpdate();
}

void TStrings::AddStrings(const QStringList &strings)
{
    BeginUpdate();
    for (const QString &text : strings)
        Add(text);
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    // The first entry's text and object are saved before they are overwritten. Put keeps the
    // object at its index, so the objects need an exchange of their own.
    const QString text = Get(index1);
    TObject *object = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text);
    PutObject(index2, object);
    EndUpdate();
}

void TStrings::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    BeginUpdate();
    const QString text = Get(currentIndex);
    TObject *object = GetObject(currentIndex);
    Delete(currentIndex);
    InsertObject(newIndex, text, object);
    EndUpdate();
}

QStringList TStrings::toStringList() const
{
    QStringList list;
    list.reserve(GetCount());
    for (int i = 0; i < GetCount(); ++i)
        list.append(Get(i));
    return list;
}

int TStrings::IndexOf(const QString &text) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (CompareStrings(Get(i), text) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString &name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QString line = Get(i);
        // Only the first separator splits a line: with = as the separator, a=b=c has the name a
        // and the value b=c. Lines without a separator never match.
        const qsizetype separator = line.indexOf(m_nameValueSeparator);
        if (separator >= 0 && CompareStrings(line.left(separator), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject *object) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetObject(i) == object)
            return i;
    }
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString line = Get(index);
    const qsizetype separator = line.indexOf(m_nameValueSeparator);
    return separator >= 0 ? line.left(separator) : QString();
}

QString TStrings::Values(const QString &name) const
{
    const int index = IndexOfName(name);
    // A missing name and an empty value both answer an empty string; IndexOfName tells them apart.
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const QString line = name + m_nameValueSeparator + value;
    if (index >= 0)
        Put(index, line);
    else
        Add(line);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString line = Get(index);
    const qsizetype separator = line.indexOf(m_nameValueSeparator);
    return separator >= 0 ? line.mid(separator + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString &value)
{
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // A negative index asks for a new line. The empty line added for it has no name, so the result
    // is the separator followed by the value.
    if (index < 0)
        index = Add(QString());
    Put(index, Names(index) + m_nameValueSeparator + value);
}

QString TStrings::Text() const
{
    QString text;
    for (int i = 0; i < GetCount(); ++i) {
        text += Get(i);
        // The last line gets a newline too, so a list holding one empty line gives a different
        // text from an empty list.
        text += u'\n';
    }
    return text;
}

void TStrings::SetText(const QString &text)
{
    BeginUpdate();
    Clear();
    for (const QString &line : splitLines(text))
        Add(line);
    EndUpdate();
}

QString TStrings::DelimitedText() const
{
    return delimitedText(m_delimiter, m_quoteChar, m_strictDelimiter);
}

void TStrings::SetDelimitedText(const QString &text)
{
    setDelimitedText(text, m_delimiter, m_quoteChar, m_strictDelimiter);
}

QString TStrings::CommaText() const
{
    return delimitedText(u',', u'"', false);
}

void TStrings::SetCommaText(const QString &text)
{
    setDelimitedText(text, u',', u'"', false);
}

QString TStrings::delimitedText(QChar delimiter, QChar quote, bool strict) const
{
    const int count = GetCount();
    // A single empty item would join to an empty string, the same as an empty list, so it is
    // written as two quotes.
    if (count == 1 && Get(0).isEmpty())
        return QString(2, quote);
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString item = Get(i);
        // Outside strict mode blanks call for quotes, because setDelimitedText ends an unquoted
        // item at a blank. With a comma and double quotes, the items a b and c become "a b",c.
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [&](QChar c) {
            return c == quote || c == delimiter || (!strict && isBlankOrControl(c));
        });
        items.append(needsQuotes ? AnsiQuotedStr(item, quote) : item);
    }
    return items.join(delimiter);
}

// Outside strict mode blanks separate items too, so a b gives two. With a comma and double quotes,
// a,"b ""c""", gives a, then b "c", then an empty item.
void TStrings::setDelimitedText(const QString &text, QChar delimiter, QChar quote, bool strict)
{
    const qsizetype size = text.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (!strict && pos < size && isBlankOrControl(text.at(pos)))
            ++pos;
    };
    BeginUpdate();
    Clear();
    skipBlanks();
    while (pos < size) {
        QString item;
        if (text.at(pos) == quote) {
            // A quoted item ends at a single quote; two quotes stand for one.
            for (++pos; pos < size; ++pos) {
                if (text.at(pos) == quote) {
                    if (pos + 1 < size && text.at(pos + 1) == quote) {
                        item += quote;
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text.at(pos);
            }
        } else {
            const qsizetype start = pos;
            while (pos < size && text.at(pos) != delimiter
                && (strict || !isBlankOrControl(text.at(pos))))
                ++pos;
            item = text.mid(start, pos - start);
        }
        Add(item);
        skipBlanks();
        if (pos < size && text.at(pos) == delimiter) {
            // The loop stops at the end of the text, so the empty item after a final delimiter has
            // to be added here.
            if (pos + 1 == size)
                Add(QString());
            ++pos;
            skipBlanks();
        }
    }
    EndUpdate();
}

void TStrings::LoadFromStream(TStream *stream)
{
    SetText(decodeText(stream->ReadBytes()));
}

void TStrings::SaveToStream(TStream *stream) const
{
    // The bytes are UTF-8 with no byte order mark in front.
    stream->WriteBuffer(Text().toUtf8());
}

void TStrings::LoadFromFile(const QString &fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::SaveToFile(const QString &fileName) const
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

void TStrings::BeginUpdate()
{
    // The hook runs before the count rises, and in EndUpdate after it falls, so a descendant that
    // tests the count sees zero both times.
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    --m_updateCount;
    if (m_updateCount == 0)
        SetUpdateState(false);
}

void TStrings::Assign(TPersistent *source)
{
    if (!source || !source->InheritsFrom(TStrings::classInfo())) {
        TPersistent::Assign(source);
        return;
    }
    auto *other = static_cast<TStrings *>(source);
    BeginUpdate();
    Clear();
    m_delimiter = other->m_delimiter;
    m_quoteChar = other->m_quoteChar;
    m_nameValueSeparator = other->m_nameValueSeparator;
    m_strictDelimiter = other->m_strictDelimiter;
    // AddStrings opens a nested block, so the count goes from 1 to 2 and back, and nothing is
    // reported until the outer block ends.
    AddStrings(other);
    EndUpdate();
}

void TStrings::DefineProperties(TFiler *filer)
{
    const auto read = [this](TReader *reader) {
        BeginUpdate();
        try {
            Clear();
            reader->ReadListBegin();
            while (!reader->EndOfList())
                Add(reader->ReadString());
            reader->ReadListEnd();
        } catch (...) {
            // The block must be closed before the exception goes on; otherwise the count would
            // stay raised and later changes would go unreported.
            EndUpdate();
            throw;
        }
        EndUpdate();
    };
    const auto write = [this](TWriter *writer) {
        writer->WriteListBegin();
        for (int i = 0; i < GetCount(); ++i)
            writer->WriteString(Get(i));
        writer->WriteListEnd();
    };
    // The last argument tells the filer that there is data only when the list has lines.
    filer->DefineProperty(QStringLiteral("Strings"), read, write, GetCount() > 0);
}

bool TStrings::Equals(TStrings *strings) const
{
    if (GetCount() != strings->GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        // Texts must match exactly, case included, unlike in IndexOf, and objects are not
        // compared.
        if (Get(i) != strings->Get(i))
            return false;
    }
    return true;
}

void TStrings::SetUpdateState(bool) { }

int TStrings::CompareStrings(const QString &a, const QString &b) const
{
    // IndexOf and IndexOfName match through this method, so an override changes both.
    return AnsiCompareText(a, b);
}

void TStrings::checkIndex(int index, int count) const
{
    // The count is an exclusive bound, so a caller that also accepts the end position passes one
    // more.
    if (index < 0 || index >= count)
        throw EStringListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
}

} // namespace kiv
