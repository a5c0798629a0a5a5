#pragma once

#include "platform/classes/tpersistent.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace kiv {

class TStream;

// A list of strings with an object each, as the class library defines it: name=value lines,
// delimited and comma texts, text with line breaks, files and streams in UTF-8. Descendants
// supply the storage (Get, GetCount, Insert, Delete, Clear and the object accessors).
class TStrings : public TPersistent
{
    KIV_CLASS(TStrings, TPersistent)

public:
    virtual QString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject *GetObject(int index) const;
    virtual void Put(int index, const QString &text);
    virtual void PutObject(int index, TObject *object);
    virtual void Insert(int index, const QString &text) = 0;
    virtual void InsertObject(int index, const QString &text, TObject *object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const QString &text);
    virtual int AddObject(const QString &text, TObject *object);
    void Append(const QString &text) { Add(text); }
    virtual void AddStrings(TStrings *strings);
    void AddStrings(const QStringList &strings);
    virtual void Exchange(int index1, int index2);
    virtual void Move(int currentIndex, int newIndex);

    int Count() const { return GetCount(); }
    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString &text) { Put(index, text); }
    TObject *Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject *object) { PutObject(index, object); }
    QStringList toStringList() const;

    virtual int IndexOf(const QString &text) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(TObject *object) const;

    // name=value lines; names compare as the list compares its strings.
    QString Names(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the line.
    virtual void SetValues(const QString &name, const QString &value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString &value);
    QChar NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(QChar separator) { m_nameValueSeparator = separator; }

    // Every line followed by LF. Setting splits at CR, LF and CR LF; a missing final break
    // still ends the last line.
    QString Text() const;
    virtual void SetText(const QString &text);
    // Items joined by the delimiter; items holding the quote, the delimiter or (unless
    // StrictDelimiter) a blank or control character are quoted, quotes doubled. Reading splits at
    // delimiters and (unless StrictDelimiter) at unquoted blanks.
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    // DelimitedText with "," and '"', never strict.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar quote) { m_quoteChar = quote; }
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool strict) { m_strictDelimiter = strict; }

    // Files and streams are written in UTF-8. Reading honours a byte-order mark (UTF-8 or
    // UTF-16) and reads bytes that are not UTF-8 as code page 1251.
    virtual void LoadFromStream(TStream *stream);
    virtual void SaveToStream(TStream *stream) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    void Assign(TPersistent *source) override;
    // Streamed as the list "Strings" of its lines, when there is one.
    void DefineProperties(TFiler *filer) override;
    // Same count and the same strings, letter case included.
    bool Equals(TStrings *strings) const;

protected:
    TStrings() = default;

    virtual void SetUpdateState(bool updating);
    virtual int CompareStrings(const QString &a, const QString &b) const;
    void checkIndex(int index, int count) const;

private:
    QString delimitedText(QChar delimiter, QChar quote, bool strict) const;
    void setDelimitedText(const QString &text, QChar delimiter, QChar quote, bool strict);

    int m_updateCount = 0;
    QChar m_delimiter = u',';
    QChar m_quoteChar = u'"';
    QChar m_nameValueSeparator = u'=';
    bool m_strictDelimiter = false;
};

} // namespace kiv
