#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornlib.h"

#include <string_view>
#include <vector>

namespace kiv {

class TRegistry;

// The report engine's files, folders and remembered values. Names are engine text (code page
// 1251) and are converted to the file system's names here; the separator is "/".

// TEMP, TMP or TMPDIR (the first that is set), else "/tmp/"; closed with "/".
AnsiString TempFolder();
// folder + subfolder, both closed with "/" (a closing "\" counts as the separator and is written
// as "/"); an empty subfolder gives the folder as it is.
AnsiString JoinFolder(std::string_view folder, std::string_view subfolder);
// Report keys may write "\" (and ".\") for folders: the text with each "\" written as "/".
AnsiString ForwardSlashes(AnsiString text);
// Creates a new empty owner-only file prefix + hexadecimal number + extension in
// JoinFolder(folder, subfolder) and returns its full name. The folder chain is made when
// missing; a subfolder of the engine's own must be a private folder of the user (a symbolic link
// or another user's folder raises EInOutError). Names that exist, symbolic links included, are
// never opened: another number is drawn.
AnsiString MakeUniqueTempFile(std::string_view folder, std::string_view subfolder,
    std::string_view prefix, std::string_view extension);
// %NAME% becomes the variable's value when it is set and not empty; a value is never expanded
// again, and other references stay as written.
void ExpandEnvVars(AnsiString &text);
// Access 1 read, 2 write, 3 both, 0 as 1; any other number is false. The file is closed at once
// and never changed.
bool CanOpenFile(const AnsiString &fileName, int access);
// The whole file, byte for byte; false (the text unchanged) for an empty name or a file that
// cannot be opened. A read error after the open raises EInOutError.
bool LoadFileToString(AnsiString &text, const AnsiString &fileName);
// Replaces the whole file; a file that cannot be created raises EFCreateError.
bool SaveStringToFile(const AnsiString &fileName, std::string_view text);

enum class FolderRemoval { Keep, Remove };
// Deletes the entries of the folder matching the file mask, empties and removes the subfolders
// matching the folder mask by the same masks, and then the folder itself on request. A symbolic
// link is removed, never followed. True when every deletion succeeded.
bool DeleteFiles(const AnsiString &folder, const AnsiString &fileMask, const AnsiString &folderMask,
    FolderRemoval removal);

// The remembered-values lists: values prefix1 ... prefixN under a key of the store, 1 the most
// recent. The store is left at its root afterwards.
bool DeleteRegistryKey(TRegistry &root, const AnsiString &key);
// The non-empty values prefix1 ... prefixN in order; the key is created when missing.
std::vector<AnsiString> ReadValueList(
    TRegistry &root, const AnsiString &key, const AnsiString &prefix, int count);
enum class RememberAction { Record, Remove };
// Records the value at the top of the list (replacing the entry whose head, the part before the
// separator, is the same), or removes that entry. A store that cannot be opened or written is
// left as it is.
void RememberValue(TRegistry &root, const AnsiString &key, const AnsiString &prefix, int count,
    TextCase textCase, const AnsiString &value, const AnsiString &separator, RememberAction action);

} // namespace kiv
