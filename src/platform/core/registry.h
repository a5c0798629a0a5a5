#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kiv {

// The current user's registry store: keys form a tree addressed by paths with "\" separators;
// values are strings or integers (Booleans are kept as integers). Key and value names ignore
// case and keep the case first written. The tree lives in one XML file, by default in the user's
// configuration folder; each change rewrites it atomically with owner-only rights, so a crash
// leaves the previous file whole.
//
// What the file could not give back is refused with ERegistryException before anything changes:
// a name with control characters, lone surrogates or non-characters, a string value with a lone
// surrogate, a key nested more than 100 levels below the root. A store file that nests deeper,
// does not read, or is no regular file (a folder, a FIFO, a device) raises when opened.
class TRegistry
{
public:
    // The file that holds the store; tests pass one of their own.
    explicit TRegistry(const QString &fileName = defaultFileName());
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    static QString defaultFileName();
    const QString &fileName() const { return m_fileName; }

    // A path beginning with "\" starts at the root, any other starts at the open key. Without
    // canCreate a missing key is not opened and the answer is false.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    // The open key's full path, without a leading "\"; empty at the root.
    QString CurrentPath() const;
    bool KeyExists(const QString &key) const;
    // Removes the key with everything below it. When the open key was among them, the root
    // becomes the open key.
    bool DeleteKey(const QString &key);
    QStringList GetKeyNames() const;

    // The values of the open key.
    bool ValueExists(const QString &name) const;
    QStringList GetValueNames() const;
    // "" when the value is missing; an integer value reads as its decimal text.
    QString ReadString(const QString &name) const;
    // A missing or non-integer value raises ERegistryException.
    int ReadInteger(const QString &name) const;
    bool ReadBool(const QString &name) const;
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    bool DeleteValue(const QString &name);

    struct Node;

private:
    Node *resolve(const QString &path, bool create) const;
    // Raises ERegistryException for a name the file cannot hold.
    void checkName(const QString &name) const;
    // Reads the file again (another instance may have changed it) and opens the same key in it.
    void reload();
    void save() const;

    QString m_fileName;
    std::unique_ptr<Node> m_root;
    Node *m_current = nullptr;
};

// The OS user's own store, a new instance each call: the file TRegistry::defaultFileName() names
// unless a test has put another in its place. Raises as the constructor does.
std::unique_ptr<TRegistry> OpenUserRegistry();
// The file OpenUserRegistry opens.
QString UserRegistryFileName();
// For tests: OpenUserRegistry opens this file from now on (empty: the user's own again). Answers
// the file it replaces, so that the caller can put it back.
QString ReplaceUserRegistryFile(const QString &fileName);

// A name made one key of the store whatever it holds: "\" (the separator), "%" (the escape) and
// control characters are written as "%XX" (upper-case hexadecimal); everything else stays, so a
// plain name reads the same in the store. Callers join the parts with "\".
QString RegistryKeyPart(QStringView text);

} // namespace kiv
