/*
 * Turns a script text into components and runs them. Loading feeds lines through a small state
 * machine, which sorts them into descriptions, their items, and each item's property and code
 * lines. Execute then builds the descriptions in order: an item's component is found or created,
 * its text is converted to a binary stream and read in, and its code is compiled and its events
 * bound. Components marked for running gather in one run list, which is worked through after
 * everything is built. Errors are shown and noted in the shared build state, and building goes on.
 */
#include "script/hosting/tkivcustomscript.h"

#include "foundation/kivdbintf.h"
#include "foundation/kivmsg.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/classes/tlist.h"
#include "platform/classes/tstringlist.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/streamstring.h"
#include "platform/db/tblobfield.h"
#include "script/args/tya.h"
#include "script/code/codeorigin.h"
#include "script/declarations/trootcls.h"
#include "script/events/ty.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tkivcustomapp.h"
#include "script/hosting/tkivmemorystream.h"
#include "script/hosting/tkivreader.h"
#include "script/hosting/tkivscriptdesc.h"
#include "script/hosting/tkivscriptitem.h"
#include "script/scriptformshooks.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

void reportBuildError(const QString &prefix, const Exception *e)
{
    // The flag also freezes the line counter: buildDesc no longer moves it, so it keeps pointing
    // at the item of the first error.
    ScriptBuild().ErrorFlag = true;
    if (e)
        ShowExceptionAttention(prefix, e);
    else
        ShowAttention(prefix);
}

void callAfterRead(TComponent *component, TList *runList)
{
    // The event is found by name at run time, so any component class may publish it. The type name
    // is checked because the method is called with the signature of TNotifyEvent. The run list is
    // passed as the sender, which lets the handler get at it.
    const PropInfo *prop = GetPropInfo(component, u"AfterReadComponent"_s);
    if (!prop || prop->kind() != tkMethod || prop->typeInfo()->name() != u"TNotifyEvent"_s)
        return;
    const TNotifyEvent event(GetMethodProp(component, prop));
    if (event)
        event(runList);
}

} // namespace

TKIVCustomScript::TKIVCustomScript(TKIVCustomApp *app)
    : m_app(app)
{ }

TKIVScriptDesc *TKIVCustomScript::Desc(int index) const
{
    return static_cast<TKIVScriptDesc *>(Items(index));
}

void TKIVCustomScript::LoadSource(TObject *source)
{
    // A blob that is not a memo holds a component in binary form. It becomes a single item with
    // its stream ready, and parsing and text conversion are skipped. TMemoField is a blob field
    // too and has to be excluded here to be read as text below.
    if (auto *field = dynamic_cast<TBlobField *>(source);
        field && !dynamic_cast<TMemoField *>(source)) {
        auto stream = std::make_unique<TKIVMemoryStream>();
        field->SaveToStream(stream.get());
        TKIVScriptDesc *desc = addDesc();
        desc->AddItemText(u"."_s);
        desc->LastItem()->StartLine = 0;
        desc->LastItem()->SetStream(std::move(stream));
        return;
    }
    TStringList lines;
    if (auto *strings = dynamic_cast<TStrings *>(source))
        lines.Assign(strings);
    else if (auto *field = dynamic_cast<TField *>(source))
        lines.SetText(field->AsString());
    else
        return;
    // Starts clean, so that a comment or code block left open by an earlier text does not swallow
    // this one. LoadLines by itself keeps the state, so its caller can continue a text in parts.
    m_state = Normal;
    LoadLines(&lines);
}

void TKIVCustomScript::LoadLines(TStrings *lines)
{
    ScriptBuild().SourceName.clear();
    ScriptBuild().SourceLine = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        ScriptBuild().CurrentParseLine = i;
        ParseLine(lines->Get(i).trimmed());
    }
}

void TKIVCustomScript::ParseLine(const QString &line)
{
    switch (m_state) {
    case Normal:
        // For "a { b } c" the part "a" is parsed, the state turns to Comment and back, and "c" is
        // parsed. Without a closing brace the state stays Comment for the following lines.
        if (const qsizetype open = line.indexOf(u'{'); open >= 0) {
            parseNormal(line.left(open));
            m_state = Comment;
            if (const qsizetype close = line.indexOf(u'}', open + 1); close >= 0) {
                m_state = Normal;
                parseNormal(line.mid(close + 1).trimmed());
            }
        } else if (line.startsWith(u':')) {
            currentItem()->CodeName = line.mid(1);
            m_state = Code;
        } else {
            parseNormal(line);
        }
        break;
    case Code:
        // Inside code only a line starting with a colon has a meaning; braces and slashes go into
        // the code untouched, for the compiler to deal with.
        if (line.startsWith(u':')) {
            TKIVScriptItem *item = currentItem();
            // The closing "END." is supplied for the code that gets compiled: an empty code name
            // or one starting with a colon. Code under another name is kept as written.
            if (item->CodeName.isEmpty() || item->CodeName.startsWith(u':'))
                item->AddCodeLine(u"END."_s);
            m_state = Normal;
        } else {
            currentItem()->AddCodeLine(line);
        }
        break;
    case Comment:
        if (const qsizetype close = line.indexOf(u'}'); close >= 0) {
            m_state = Normal;
            parseNormal(line.mid(close + 1).trimmed());
        }
        break;
    }
}

void TKIVCustomScript::parseNormal(const QString &text)
{
    QString line = text;
    if (const qsizetype comment = line.indexOf(u"//"_s); comment >= 0)
        line = line.left(comment);
    line = line.trimmed();
    if (line.isEmpty())
        return;
    // A line starting with "!" or "." opens a new description. Any other line is added to the last
    // item of the last description.
    if (line.startsWith(u'!') || line.startsWith(u'.')) {
        addDesc()->AddItems(line);
        return;
    }
    currentItem()->AddLine(line);
}

TKIVScriptDesc *TKIVCustomScript::lastDesc() const
{
    return Count() > 0 ? Desc(Count() - 1) : nullptr;
}

TKIVScriptItem *TKIVCustomScript::currentItem()
{
    TKIVScriptDesc *desc = lastDesc();
    // Lines may come before any heading. They get an item of their own, marked raw: loadItem takes
    // its text as a complete object, without adding a heading or END.
    if (!desc || desc->Count() == 0) {
        if (!desc)
            desc = addDesc();
        desc->AddItemText(u"."_s);
        desc->LastItem()->Raw = true;
    }
    return desc->LastItem();
}

TKIVScriptDesc *TKIVCustomScript::addDesc()
{
    auto *desc = TKIVScriptDesc::Create(this);
    Add(desc);
    return desc;
}

TComponent *TKIVCustomScript::ResolveName(
    const QString &name, const ClassInfo *cls, TComponent *parent)
{
    (void)parent;
    // The application is found by its exact class or by the name "Application" with whatever
    // class. The scripted application below needs both a fitting class and its own name.
    if (TComponent *application = ScriptApplication()) {
        if (cls == application->ClassType() || name == u"Application"_s)
            return application;
    }
    if (m_app && cls && cls->inheritsFrom(TKIVCustomApp::classInfo()) && name == m_app->Name())
        return m_app;
    return nullptr;
}

TComponent *TKIVCustomScript::Execute(TComponent *parent, TComponent *target)
{
    TList runList;
    for (int i = 0; i < Count(); ++i)
        buildDesc(Desc(i), parent, target, &runList);
    // Runs only after all descriptions are built, since they share one run list. The answer is the
    // parent passed in, not a component that was built.
    runTracked(&runList);
    return parent;
}

void TKIVCustomScript::buildDesc(
    TKIVScriptDesc *desc, TComponent *parent, TComponent *target, TList *runList)
{
    // Each item's component becomes the parent of the next: of items A, B and C, B is created in A
    // and C in B. The next description starts from the original parent again.
    TComponent *current = parent;
    for (int i = 0; i < desc->Count(); ++i) {
        TKIVScriptItem *item = desc->Item(i);
        if (!ScriptBuild().ErrorFlag)
            ScriptBuild().LineCounter = item->StartLine;
        // A given target stands in for every item: names are not resolved and nothing is created.
        TComponent *component = target;
        if (!target)
            component = ResolveName(item->Name, item->Class, current);
        if (item->Class && !component) {
            try {
                // Without a parent the application owns it, so that nothing is left unowned.
                component = item->Class->create(current ? current : m_app);
                if (IsScriptFrameClass(item->Class))
                    component->SetInline(true);
                if (TRootCls *host = RootCls())
                    host->DeclareComponentFields(component);
                component->SetName(item->Name);
                if (current && !component->Owner())
                    current->InsertComponent(component);
                // Track is called again after each applied script and after loading, because
                // either may replace the component. It ignores one already in the list. Tracking
                // this early also keeps a component in the list when its loading fails later.
                if (item->Bang && m_app)
                    m_app->Track(runList, component);
            } catch (const Exception &e) {
                reportBuildError(u"Ошибка создания:"_s, &e);
            }
        }
        for (int s = 0; s < item->ScriptNames()->Count(); ++s) {
            if (m_app)
                component = m_app->ExecuteScript(component, item->ScriptNames()->Get(s));
            if (item->Bang && m_app)
                m_app->Track(runList, component);
        }
        // An item without a component of its own applies its text to the current parent. When
        // there is none either, loadItem may make a new component from the stream, and only then
        // is its answer taken over.
        TComponent *into = component ? component : current;
        TComponent *loaded = loadItem(item, into);
        if (!into)
            component = loaded;
        if (component) {
            if (item->Bang && m_app)
                m_app->Track(runList, component);
            callAfterRead(component, runList);
        }
        current = component;
    }
}

TComponent *TKIVCustomScript::loadItem(TKIVScriptItem *item, TComponent *component)
{
    if (TStringList *lines = item->Lines()) {
        QString text;
        // The property lines are wrapped to form a complete object text. With a component at hand
        // the heading is "INHERITED TCOMPONENT". Without one, an item of class TFoo and the line
        // "Tag = 1" give "OBJECT TFoo", "Tag = 1" and "END", or "INLINE TFoo" for a frame class.
        if (!item->Raw) {
            if (component)
                text = u"INHERITED TCOMPONENT\r\n"_s;
            else
                text = (IsScriptFrameClass(item->Class) ? u"INLINE "_s : u"OBJECT "_s)
                    + (item->Class ? item->Class->name() : QString()) + u"\r\n"_s;
        }
        for (int i = 0; i < lines->Count(); ++i) {
            if (i > 0 || !item->Raw)
                text += i > 0 ? u"\r\n"_s : QString();
            text += lines->Get(i);
        }
        if (!item->Raw)
            text += u"\r\nEND"_s;
        // The text is converted once: a later run finds no lines and reads the stored stream
        // again. This frees the list, so lines must not be used after it.
        item->DropLines();
        TStringStream input(text);
        auto binary = std::make_unique<TKIVMemoryStream>();
        try {
            ObjectTextToBinary(&input, binary.get());
            item->SetStream(std::move(binary));
        } catch (const Exception &e) {
            AdvanceLineCounter(e.message());
            reportBuildError(u"Ошибка загрузки:"_s, &e);
        }
    }
    if (TStream *stream = item->Stream(); stream && component) {
        // Reading may set the name stored in the stream, so the component's own is kept and put
        // back after the preparation.
        const QString name = component->Name();
        stream->Seek(0, soBeginning);
        try {
            if (dynamic_cast<TKIVMemoryStream *>(stream)) {
                TKIVReader reader(stream);
                reader.ReadRootComponent(component);
            } else {
                ReadComponent(stream, component);
            }
        } catch (const Exception &e) {
            reportBuildError(u"Ошибка чтения:"_s, &e);
        }
        // Done even after a failed read: properties read before the error may already carry
        // handler marks that have to be replaced.
        prepare(item, component, true);
        component->SetName(name);
    } else if (stream) {
        component = readNew(item, stream);
    } else if (component) {
        // Nothing was read, so there are no events to bind; only the item's code is prepared.
        prepare(item, component, false);
    }
    item->DropCodeLines();
    return component;
}

TComponent *TKIVCustomScript::readNew(TKIVScriptItem *item, TStream *stream)
{
    // The stream stays with the item and may stand at its end from an earlier run.
    stream->Seek(0, soBeginning);
    TComponent *made = nullptr;
    try {
        std::unique_ptr<TReader> reader = dynamic_cast<TKIVMemoryStream *>(stream)
            ? std::make_unique<TKIVReader>(stream)
            : std::make_unique<TReader>(stream);
        // Owned like a component the build creates without a parent, so that none is left
        // unowned.
        reader->SetOwner(m_app);
        made = reader->ReadRootComponent(nullptr);
    } catch (const Exception &e) {
        // The reader has freed what it made.
        reportBuildError(u"Ошибка чтения:"_s, &e);
        return nullptr;
    }
    // The reader marks inline frames below a root only; a frame a script makes is always inline.
    if (IsScriptFrameClass(made->ClassType()))
        made->SetInline(true);
    if (TRootCls *host = RootCls())
        host->DeclareComponentFields(made);
    prepare(item, made, true);
    return made;
}

void TKIVCustomScript::prepare(TKIVScriptItem *item, TComponent *component, bool bindEvents)
{
    TRootCls *host = RootCls();
    if (!host)
        return;
    std::shared_ptr<TCodeOrigin> lines;
    // Maps the code's line numbers, counted from 1, to the stored scripts the lines came from.
    // Without code the map stays null.
    if (const TStringList *code = item->CodeLines()) {
        lines = std::make_shared<TCodeOrigin>();
        for (int i = 0; i < code->Count(); ++i) {
            const TKIVScriptItem::CodeOrigin line = item->CodeLineOrigin(i);
            // A line of no known script keeps its own number.
            lines->Add(i + 1, line.Script, line.Script.isEmpty() ? i + 1 : line.Line);
        }
    }
    // The scope must stay open during the preparation below, where the compiler runs and the map
    // is in use.
    const TCompilingOriginScope scope(std::move(lines));
    const TRootCls::CompileFault fault
        = host->PrepareComponentFault(item->CodeLines(), component, bindEvents, item->CodeName);
    if (fault.Message.isEmpty())
        return;
    ScriptBuild().ErrorFlag = true;
    // The code compiles apart from the text around it, so the compiler's line counts the code
    // lines only: the message names the stored script the failing line was written in.
    const TKIVScriptItem::CodeOrigin origin = item->CodeLineOrigin(fault.Line - 1);
    if (fault.Line > 0 && !origin.Script.isEmpty())
        ScriptBuild().FailedScript = origin.Script;
    // Without a line or a script name the compiler's complete message is shown. Otherwise the bare
    // error text is placed at the line of the stored script.
    ShowAttention(u"Компиляция: "_s
        + (fault.Line <= 0 || origin.Script.isEmpty()
                ? fault.Message
                : PlacedCompileError(fault.Text, origin.Script, origin.Line)));
}

void TKIVCustomScript::runTracked(TList *runList)
{
    for (int i = 0; i < runList->Count(); ++i) {
        auto *component = static_cast<TComponent *>(runList->Items(i));
        // An earlier component of the list may have freed this one. The tracked list is asked by
        // address only, before the pointer is used for anything else.
        if (!m_app || !m_app->IsTracked(component))
            continue;
        if (auto *ty = dynamic_cast<TY *>(component)) {
            ty->RunArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(this)}));
            continue;
        }
        switch (ScriptFormKindOf(component)) {
        case ScriptFormKind::MdiChild:
            // The returns in this loop skip the freeing below: a window that stays open after the
            // run must keep its components alive. They also end the run, so later components in
            // the list are not started.
            return;
        case ScriptFormKind::Modeless:
            ShowScriptForm(component);
            return;
        case ScriptFormKind::Modal:
            ShowScriptFormModal(component);
            // A modal form has been closed by now, so the run goes on and the form is freed below
            // with the rest.
            continue;
        case ScriptFormKind::NoForm:
            break;
        }
        if (Supports<IXKIVClientForm>(component))
            return;
    }
    // Freed from the last to the first, so that components made later, often inside earlier ones,
    // go before their owners. One already freed along with its owner has left the tracked list and
    // is skipped.
    for (int i = runList->Count() - 1; i >= 0; --i) {
        auto *component = static_cast<TComponent *>(runList->Items(i));
        if (m_app && m_app->IsTracked(component))
            component->Free();
    }
}

} // namespace kiv
