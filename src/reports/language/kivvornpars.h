#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeys.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kiv {

// The parsed form of one report definition: its tokens classified against the keys table, the
// files they came from, the errors recorded, the run variables and the cursor the key loop and
// the key procedures move.

class TRF;

// One key-text source: the main text under the name its caller gave, or an included file under
// the name written after PARAMFILE. Never changed after loading.
struct TVornFile
{
    AnsiString Name;
    AnsiString Text;
};

class TVornFiles
{
public:
    TVornFile &Add(std::string_view name);
    int Count() const { return static_cast<int>(m_items.size()); }
    // None outside the list.
    const TVornFile *GetItem(int index) const;

private:
    std::vector<std::unique_ptr<TVornFile>> m_items;
};

struct TVornErr
{
    std::int32_t Position = 0; // the cursor at run time, the tokens read so far when parsing
    TVornErrCode Code = recGeneralError;
    AnsiString Text;
};

class TVornErrs
{
public:
    TVornErr &Add(std::int32_t position, TVornErrCode code, std::string_view text);
    int Count() const { return static_cast<int>(m_items.size()); }
    const TVornErr &GetItem(int index) const { return m_items.at(std::size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TVornErr> m_items;
};

// Token kinds besides the nesting depth of a sub-key (1 and more).
inline constexpr std::int8_t kVornUnknownWord = -2;
inline constexpr std::int8_t kVornArgument = -1;
inline constexpr std::int8_t kVornTopKey = 0;

struct TVornPar
{
    std::int32_t FileIndex = 0; // index in Files (wider than a byte: any number of includes)
    std::int32_t StartPos = 1; // the slice of the file's text, 1-based
    std::int32_t EndPos = 0;
    std::int8_t Kind = kVornUnknownWord;
    std::int32_t KeyIndex = 0; // the keys-table row of a key or sub-key; 0 otherwise
    bool HasSpecial = false;
    bool HasPercent = false;
    bool Quoted = false;
};

// One top-level key the loop started, and the bits its sub-keys set.
struct TVornExecuted
{
    std::int32_t Position = 0;
    std::int32_t Flags = 0;
};

class TVornPars
{
public:
    // The handler table and the run object may be absent (a parse only).
    TVornPars(const TKeyProcArray *keyProcs, TRF *owner);
    ~TVornPars();
    TVornPars(const TVornPars &) = delete;
    TVornPars &operator=(const TVornPars &) = delete;

    TVornFiles Files;
    TVornErrs Errs;
    TDefs Defs;
    const TKeyProcArray *KeyProcs = nullptr;
    TRF *Owner = nullptr;
    std::int32_t Pos = 0;
    std::int32_t CurKey = -1;
    std::int32_t ProcKey = -1;
    bool CheckOnly = false;
    std::vector<TVornExecuted> Executed;

    // Appends one file and its tokens: the file loadName when it is not empty (named so), else
    // the text under displayName. False when an included file cannot be read or is already being
    // parsed (error 27 is recorded), or when loadName itself cannot be.
    bool ParseText(std::string_view loadName, std::string_view displayName, std::string_view text);

    int Count() const { return static_cast<int>(m_items.size()); }
    // None outside the list.
    TVornPar *GetItem(int index);
    const TVornPar *GetItem(int index) const;
    TVornPar *Current() { return GetItem(Pos); }

    // The token's text: the raw slice, through the character pass when it has special bytes, and
    // with run variables substituted now when its raw text holds "%". Empty outside the list.
    AnsiString GetText(int index) const;
    // The slice as written. Empty outside the list.
    AnsiString GetRawText(int index) const;
    // The name of the token's file; empty outside the list.
    AnsiString GetFileName(int index) const;
    // Moves the cursor over the arguments of ProcKey; answers the new position.
    int SkipArgs();

    static int FindKey(std::string_view text, int context) { return kiv::FindKey(text, context); }

    // The key loop's steps (kivvornloop.cpp).
    void RunTopKey(int key);
    void ProcessKey(int key, bool topLevel);

private:
    static constexpr int kKeyPathMax = 7;
    // Included files are refused beyond this depth, as a file including itself is.
    static constexpr int kIncludeDepthMax = 64;

    bool loadFile(std::string_view loadName, TVornFile &file, QString &canonicalName);
    void classify(int index);

    std::vector<TVornPar> m_items;
    // The parse state; an included file's parse leaves it to the text that included it. The
    // context of a lookup is the last key of the path (-1, the top level, when it is empty).
    int m_argsExpected = 0;
    std::array<int, kKeyPathMax> m_keyPath {};
    int m_keyDepth = 0;
    // The files being parsed, as canonical paths, outermost first.
    std::vector<QString> m_includeChain;
};

// Parses into the token list, made (with no handler table and no owner) when absent; otherwise
// its errors are cleared and the tokens, files and variables it has are kept (a second parse
// appends).
bool ParseKeyText(
    std::string_view text, std::unique_ptr<TVornPars> &pars, std::string_view displayName);

} // namespace kiv
