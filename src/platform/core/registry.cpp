#include "platform/core/registry.h"

#include "platform/core/exceptions.h"
#include "platform/core/filepath.h"
#include "platform/core/fileutils.h"
#include "platform/core/servicemessages.h"
#include "platform/core/strutils.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kiv {

struct TRegistry::Node
{
    enum class Type { String, Integer };
    struct Value
    {
        QString name;
        Type type = Type::String;
        QString text;
        int number = 0;
    };

    QString name;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<Value> values;

    template<typename Item> static auto findIn(Item &items, const QString &name)
    {
        const QString folded = name.toCaseFolded();
        return std::find_if(items.begin(), items.end(),
            [&](const auto &item) { return nameOf(item).toCaseFolded() == folded; });
    }
    static const QString &nameOf(const std::unique_ptr<Node> &node) { return node->name; }
    static const QString &nameOf(const Value &value) { return value.name; }

    Node *child(const QString &childName) const
    {
        const auto it = findIn(children, childName);
        return it == children.end() ? nullptr : it->get();
    }

    Node *addChild(const QString &childName)
    {
        children.push_back(std::make_unique<Node>());
        children.back()->name = childName;
        children.back()->parent = this;
        return children.back().get();
    }

    const Value *value(const QString &valueName) const
    {
        const auto it = findIn(values, valueName);
        return it == values.end() ? nullptr : &*it;
    }

    // The value of that name, added when missing; an existing one keeps its name's case.
    Value &valueForWrite(const QString &valueName)
    {
        const auto it = findIn(values, valueName);
        if (it != values.end())
            return *it;
        values.emplace_back().name = valueName;
        return values.back();
    }

    int depth() const
    {
        int levels = 0;
        for (const Node *node = parent; node; node = node->parent)
            ++levels;
        return levels;
    }

    bool contains(const Node *other) const
    {
        for (; other; other = other->parent) {
            if (other == this)
                return true;
        }
        return false;
    }
};

namespace {

using Node = TRegistry::Node;

// Keys nest at most this deep below the root, in a file read and in keys created, so that the
// recursive reader, writer and tree stay within the stack whatever a file holds.
constexpr int kMaxKeyDepth = 100;

const QString kRootTag = QStringLiteral("registry");
const QString kKeyTag = QStringLiteral("key");
const QString kValueTag = QStringLiteral("value");
const QString kBase64 = QStringLiteral("base64");
const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kEncoding = QStringLiteral("encoding");
const QString kInteger = QStringLiteral("integer");
const QString kString = QStringLiteral("string");

// XML 1.0 cannot carry most control characters, and readers rewrite CR LF in text: such values
// are stored as base64 of their UTF-8 bytes.
bool needsBase64(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate() || c.isNonCharacter(); });
}

void writeNode(QXmlStreamWriter &xml, const Node &node)
{
    for (const Node::Value &v : node.values) {
        xml.writeStartElement(kValueTag);
        xml.writeAttribute(kName, v.name);
        const bool isInteger = v.type == Node::Type::Integer;
        xml.writeAttribute(kType, isInteger ? kInteger : kString);
        if (isInteger) {
            xml.writeCharacters(QString::number(v.number));
        } else if (needsBase64(v.text)) {
            xml.writeAttribute(kEncoding, kBase64);
            xml.writeCharacters(QString::fromLatin1(v.text.toUtf8().toBase64()));
        } else {
            xml.writeCharacters(v.text);
        }
        xml.writeEndElement();
    }
    for (const auto &child : node.children) {
        xml.writeStartElement(kKeyTag);
        xml.writeAttribute(kName, child->name);
        writeNode(xml, *child);
        xml.writeEndElement();
    }
}

QByteArray serialize(const Node &root)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRootTag);
    writeNode(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

Node::Value readValue(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    Node::Value v;
    v.name = attributes.value(kName).toString();
    const bool isInteger = attributes.value(kType) == kInteger;
    const bool isBase64 = attributes.value(kEncoding) == kBase64;
    const QString text = xml.readElementText();
    if (isInteger) {
        bool ok = false;
        v.type = Node::Type::Integer;
        v.number = text.toInt(&ok);
        if (!ok)
            xml.raiseError(servicemsg::text(servicemsg::kRegistryBadInteger).arg(text));
    } else {
        v.text = isBase64 ? QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())) : text;
    }
    return v;
}

void readChildren(QXmlStreamReader &xml, Node &node, int depth)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == kKeyTag) {
            if (depth == kMaxKeyDepth) {
                xml.raiseError(servicemsg::text(servicemsg::kRegistryTooDeep).arg(kMaxKeyDepth));
                return;
            }
            Node *child = node.addChild(xml.attributes().value(kName).toString());
            readChildren(xml, *child, depth + 1);
        } else if (xml.name() == kValueTag) {
            node.values.push_back(readValue(xml));
        } else {
            xml.raiseError(servicemsg::text(servicemsg::kRegistryBadElement).arg(xml.name()));
        }
    }
}

std::unique_ptr<Node> parse(const QByteArray &bytes, const QString &fileName)
{
    auto root = std::make_unique<Node>();
    QXmlStreamReader xml(bytes);
    if (xml.readNextStartElement() && xml.name() == kRootTag)
        readChildren(xml, *root, 0);
    else if (!xml.hasError())
        xml.raiseError(servicemsg::text(servicemsg::kRegistryNoRoot).arg(kRootTag));
    if (xml.hasError()) {
        const QString where = servicemsg::text(servicemsg::kRegistryWhere)
                                  .arg(xml.errorString())
                                  .arg(xml.lineNumber());
        throw ERegistryException(servicemsg::text(servicemsg::kRegistryFile).arg(fileName, where));
    }
    return root;
}

std::unique_ptr<Node> load(const QString &fileName)
{
    const RegularFileContent content = readRegularFile(fileName);
    if (content.kind == FileKind::Other)
        throw ERegistryException(servicemsg::text(servicemsg::kRegistryNotAFile).arg(fileName));
    if (content.kind == FileKind::Missing)
        return std::make_unique<Node>();
    return parse(content.bytes, fileName);
}

QStringList splitPath(const QString &path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// Whether the file can hold the name as an attribute: the XML writer refuses control characters,
// lone surrogates and non-characters, and would leave a file that does not read.
bool xmlCarries(const QString &name)
{
    QByteArray scratch;
    QXmlStreamWriter xml(&scratch);
    xml.writeStartElement(kKeyTag);
    xml.writeAttribute(kName, name);
    return !xml.hasError();
}

// Two program instances of one user share the file: a change holds this lock (on the file's
// folder, which leaves no file of its own) from reading the file again to writing it, so neither
// writes over what the other wrote meanwhile. Where the folder cannot be made the change goes
// unlocked and the write names the failure.
class StoreLock
{
public:
    explicit StoreLock(const QString &fileName)
    {
        const QString folder = ExtractFileDir(fileName);
        ForceDirectories(folder);
        m_fd
            = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

TRegistry::TRegistry(const QString &fileName)
    : m_fileName(fileName)
    , m_root(load(fileName))
    , m_current(m_root.get())
{ }

void TRegistry::checkName(const QString &name) const
{
    if (!xmlCarries(name))
        throw ERegistryException(
            servicemsg::text(servicemsg::kRegistryBadName).arg(name, m_fileName));
}

TRegistry::~TRegistry() = default;

QString TRegistry::defaultFileName()
{
    return userConfigFolder() + QStringLiteral("registry.xml");
}

Node *TRegistry::resolve(const QString &path, bool create) const
{
    Node *node = path.startsWith(u'\\') ? m_root.get() : m_current;
    const QStringList parts = splitPath(path);
    if (node->depth() + parts.size() > kMaxKeyDepth) {
        if (!create)
            return nullptr;
        throw ERegistryException(servicemsg::text(servicemsg::kRegistryKeyTooDeep)
                                     .arg(path)
                                     .arg(kMaxKeyDepth)
                                     .arg(m_fileName));
    }
    if (create) {
        for (const QString &part : parts)
            checkName(part);
    }
    for (const QString &part : parts) {
        Node *next = node->child(part);
        if (!next && !create)
            return nullptr;
        node = next ? next : node->addChild(part);
    }
    return node;
}

void TRegistry::reload()
{
    const QString path = u'\\' + CurrentPath();
    m_root = load(m_fileName);
    m_current = m_root.get();
    m_current = resolve(path, true);
}

void TRegistry::save() const
{
    ForceDirectories(ExtractFileDir(m_fileName));
    writeFileAtomically(m_fileName, serialize(*m_root));
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    Node *node = resolve(key, false);
    if (!node && canCreate) {
        const StoreLock lock(m_fileName);
        reload();
        node = resolve(key, true);
        save();
    }
    if (node)
        m_current = node;
    return node != nullptr;
}

void TRegistry::CloseKey()
{
    m_current = m_root.get();
}

QString TRegistry::CurrentPath() const
{
    QStringList parts;
    for (const Node *node = m_current; node != m_root.get(); node = node->parent)
        parts.prepend(node->name);
    return parts.join(u'\\');
}

bool TRegistry::KeyExists(const QString &key) const
{
    return resolve(key, false) != nullptr;
}

bool TRegistry::DeleteKey(const QString &key)
{
    const StoreLock lock(m_fileName);
    reload();
    Node *node = resolve(key, false);
    if (!node || node == m_root.get())
        return false;
    if (node->contains(m_current))
        m_current = m_root.get();
    auto &siblings = node->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(),
        [node](const auto &child) { return child.get() == node; }));
    save();
    return true;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    for (const auto &child : m_current->children)
        names.append(child->name);
    return names;
}

bool TRegistry::ValueExists(const QString &name) const
{
    return m_current->value(name) != nullptr;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    for (const Node::Value &v : m_current->values)
        names.append(v.name);
    return names;
}

QString TRegistry::ReadString(const QString &name) const
{
    const Node::Value *v = m_current->value(name);
    if (!v)
        return QString();
    return v->type == Node::Type::Integer ? QString::number(v->number) : v->text;
}

int TRegistry::ReadInteger(const QString &name) const
{
    const Node::Value *v = m_current->value(name);
    if (!v || v->type != Node::Type::Integer)
        throw ERegistryException(servicemsg::text(servicemsg::kRegistryType).arg(name));
    return v->number;
}

bool TRegistry::ReadBool(const QString &name) const
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    const qsizetype lone = loneSurrogateAt(value);
    if (lone >= 0)
        throw ERegistryException(
            servicemsg::text(servicemsg::kRegistryLoneSurrogate)
                .arg(name, QString::number(value[lone].unicode(), 16).toUpper()));
    checkName(name);
    const StoreLock lock(m_fileName);
    reload();
    Node::Value &v = m_current->valueForWrite(name);
    v.type = Node::Type::String;
    v.text = value;
    save();
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    checkName(name);
    const StoreLock lock(m_fileName);
    reload();
    Node::Value &v = m_current->valueForWrite(name);
    v.type = Node::Type::Integer;
    v.text.clear();
    v.number = value;
    save();
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::DeleteValue(const QString &name)
{
    const StoreLock lock(m_fileName);
    reload();
    auto &values = m_current->values;
    const auto it = Node::findIn(values, name);
    if (it == values.end())
        return false;
    values.erase(it);
    save();
    return true;
}

namespace {

// Empty: the user's own file. Never destroyed: an installer a test keeps in a static of its own
// puts its file back at exit, after this unit's statics may be gone.
QString &userRegistryReplacement()
{
    static QString *const fileName = new QString;
    return *fileName;
}

} // namespace

std::unique_ptr<TRegistry> OpenUserRegistry()
{
    return std::make_unique<TRegistry>(UserRegistryFileName());
}

QString UserRegistryFileName()
{
    const QString &replacement = userRegistryReplacement();
    return replacement.isEmpty() ? TRegistry::defaultFileName() : replacement;
}

QString ReplaceUserRegistryFile(const QString &fileName)
{
    return std::exchange(userRegistryReplacement(), fileName);
}

QString RegistryKeyPart(QStringView text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || c == u'%' || c == u'\\') {
            part += u'%';
            part += QLatin1Char(kHex[code >> 4]);
            part += QLatin1Char(kHex[code & 0xF]);
        } else {
            part += c;
        }
    }
    return part;
}

} // namespace kiv
