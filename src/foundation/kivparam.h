#pragma once

#include "platform/classes/tinterfacedobject.h"
#include "platform/core/inifile.h"
#include "platform/core/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kiv {

// The program's start-up configuration: the command line as name=value entries and the settings
// file. Operations in slot order.
class IrParams : public virtual IInterface
{
public:
    KIV_INTERFACE("{C5284D37-B701-4314-B46E-ACE86DD6306F}", IrParams)

    // The settings file's text, or the default when the file or the entry is missing.
    virtual QString ReadString(
        const QString &section, const QString &key, const QString &defaultValue)
        = 0;
    // The value of the first name=value entry whose name matches, ignoring case; "" when none.
    virtual QString ParamValue(const QString &name) = 0;
    // The settings file's integer, or the default when missing or not a number.
    virtual int ReadInteger(const QString &section, const QString &key, int defaultValue) = 0;
};

// Where the parameters become script constants: the script engine installs a hook that
// registers the constant (the first registration of a name wins) and gives it the caption.
// Without a hook nothing is published.
using TParamConstHook
    = std::function<void(const QString &name, const Variant &value, const QString &caption)>;
void setParamConstHook(TParamConstHook hook);

// The one parameters object of the process, created at start-up and kept in the root
// environment's IrParams slot. The settings file is read once, never written.
class TrParams : public TInterfacedObject, public IrParams
{
    KIV_CLASS(TrParams, TInterfacedObject)

public:
    static void describe(ClassBuilder<TrParams> &c) { c.implements<IrParams>(); }

    // The object being alive, else nullptr.
    static TrParams *current();

    // The program's arguments from index 0 (its path) as given, then "REG=DEFAULT"; built and
    // published on first use.
    const QStringList &GetParams();
    // Publishes the name=value entries through the hook, once: while no hook is installed
    // nothing is published, and a later call publishes them (parameters created before the
    // script host exists).
    void PublishParams();

    QString ReadString(
        const QString &section, const QString &key, const QString &defaultValue) override;
    QString ParamValue(const QString &name) override;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) override;

    // The settings file in use; empty when there was none.
    QString settingsFileName() const;

protected:
    // Reads "KIV.INI" from the current folder, else beside the program; an unreadable file
    // raises EFOpenError.
    TrParams();
    ~TrParams() override;

private:
    void LoadCommandLine();

    std::optional<QStringList> m_params;
    bool m_published = false;
    std::unique_ptr<TIniFile> m_settings;
};

// A setting the system reads, with its default.
struct TParamSetting
{
    const char16_t *section;
    const char16_t *key;
    const char16_t *defaultValue;
};

namespace settings {
inline constexpr TParamSetting kHelpFile {u"HELP", u"File", u"KIV.CHM"};
inline constexpr TParamSetting kFastScroll {u"SYSTEM", u"FASTSCROLL", u"Y"};
inline constexpr TParamSetting kOpenCardEvent {u"Confirm", u"OpenCardEvent", u"0"};
inline constexpr TParamSetting kIgnoreCmdLine {u"Connection", u"IgnoreCmdLine", u"0"};
inline constexpr TParamSetting kConnectionString {u"Connection", u"ConnectionString", u""};
inline constexpr TParamSetting kSelectTimeout {u"DB", u"SelectTimeout", u"300"};
inline constexpr TParamSetting kReportTimeout {u"DB", u"ReportTimeout", u"300"};
// Read as an integer.
inline constexpr TParamSetting kNoCount {u"CONNECTION", u"NOCOUNT", u"0"};
// The section of the panels' class folders; the key is the panel's ActiveClassID.
inline constexpr char16_t kClassFolderSection[] = u"CLSID";
inline constexpr char16_t kClassFolderDefault[] = u" ";
} // namespace settings

QString ReadSetting(IrParams &params, const TParamSetting &setting);
// The command-line parameter FASTSCROLL when given, else the settings file's.
QString FastScrollSetting(IrParams &params);
// Whether the command line asks for the debug texts in the log: DEBUG exactly "Y".
bool DebugRequested(IrParams &params);

} // namespace kiv
