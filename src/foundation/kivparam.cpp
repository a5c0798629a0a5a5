/*
 * Serves start-up settings from two sources: name=value entries of the command line, and an
 * optional settings file. The constructor loads both, and the entries also go to the installed
 * hook as constants, at once or at a later PublishParams call. Lookups by name scan the entries,
 * lookups by section and key go to the file, and the free functions at the end combine the two.
 */
#include "foundation/kivparam.h"

#include "platform/core/environment.h"
#include "platform/core/fileutils.h"
#include "platform/core/strutils.h"

namespace kiv {

namespace {

const QString kSettingsFileName = QStringLiteral("KIV.INI");
const QString kDefaultEntry = QStringLiteral("REG=DEFAULT");

TrParams *&currentParams()
{
    static TrParams *params = nullptr;
    return params;
}

TParamConstHook &constHook()
{
    static TParamConstHook hook;
    return hook;
}

// The name of a name=value entry; nothing for an entry without "=" or with nothing before it.
std::optional<QString> entryName(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    // Only the first "=" divides an entry: "A=B=C" has the name "A" and the value "B=C".
    if (equals <= 0)
        return std::nullopt;
    return entry.left(equals);
}

} // namespace

void setParamConstHook(TParamConstHook hook)
{
    constHook() = std::move(hook);
}

TrParams::TrParams()
{
    GetParams();
    const QString fileName = locateSettingsFile(kSettingsFileName);
    if (FileExists(fileName))
        m_settings = std::make_unique<TIniFile>(fileName);
    // Set last, so a settings file that raises leaves the pointer as it was.
    currentParams() = this;
}

TrParams::~TrParams()
{
    // A newer object may have taken the place; it stays current.
    if (currentParams() == this)
        currentParams() = nullptr;
}

TrParams *TrParams::current()
{
    return currentParams();
}

const QStringList &TrParams::GetParams()
{
    if (!m_params) {
        LoadCommandLine();
        PublishParams();
    }
    return *m_params;
}

void TrParams::LoadCommandLine()
{
    QStringList params;
    for (int i = 0; i <= ParamCount(); ++i)
        params.append(ParamStr(i));
    // Last, so that a REG given on the command line is found first by ParamValue.
    params.append(kDefaultEntry);
    m_params = std::move(params);
}

void TrParams::PublishParams()
{
    const TParamConstHook &hook = constHook();
    if (!hook || m_published)
        return;
    // Set before GetParams, which on first use calls back here; the nested call then returns and
    // nothing is published twice.
    m_published = true;
    GetParams();
    for (qsizetype i = 0; i < m_params->size(); ++i) {
        const QString &entry = m_params->at(i);
        const std::optional<QString> name = entryName(entry);
        if (!name)
            continue;
        const QString caption
            = QStringLiteral("ParamStr(%1) = '%2'").arg(QString::number(i), entry);
        // "DEBUG=Y" as argument 1 becomes kivDEBUG with the value "Y" and the caption "ParamStr(1)
        // = 'DEBUG=Y'".
        hook(QStringLiteral("kiv") + *name, Variant(entry.mid(name->size() + 1)), caption);
    }
}

QString TrParams::ReadString(
    const QString &section, const QString &key, const QString &defaultValue)
{
    return m_settings ? m_settings->ReadString(section, key, defaultValue) : defaultValue;
}

QString TrParams::ParamValue(const QString &name)
{
    for (const QString &entry : GetParams()) {
        const std::optional<QString> entryKey = entryName(entry);
        if (entryKey && AnsiSameText(*entryKey, name))
            return entry.mid(entryKey->size() + 1);
    }
    return QString();
}

int TrParams::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    return m_settings ? m_settings->ReadInteger(section, key, defaultValue) : defaultValue;
}

QString TrParams::settingsFileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QString ReadSetting(IrParams &params, const TParamSetting &setting)
{
    return params.ReadString(QString::fromUtf16(setting.section), QString::fromUtf16(setting.key),
        QString::fromUtf16(setting.defaultValue));
}

QString FastScrollSetting(IrParams &params)
{
    const QString given = params.ParamValue(QStringLiteral("FASTSCROLL"));
    // "FASTSCROLL=" with nothing after it counts as not given.
    return given.isEmpty() ? ReadSetting(params, settings::kFastScroll) : given;
}

bool DebugRequested(IrParams &params)
{
    // The name matches in either case, the value does not: "debug=Y" turns it on, "DEBUG=y" does
    // not.
    return params.ParamValue(QStringLiteral("DEBUG")) == u"Y";
}

} // namespace kiv
