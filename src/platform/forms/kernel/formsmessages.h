/*
 * Fixed error texts of the forms layer, stored as UTF-16 arrays that need no construction at
 * start-up. A caller turns one into a QString with fromUtf16 and, where the text has a %1, fills
 * it with arg before raising or showing it. Being inline, each array is one object however many
 * sources include the header.
 */
#pragma once

#include <QString>

// The messages of the forms layer, each once. They are the class library's own English texts:
// logs and stored error reports compare them.
namespace kiv::formsmsg {

inline constexpr char16_t kInvalidListViewData[] = u"Invalid list view data";
inline constexpr char16_t kInvalidTreeViewData[] = u"Invalid tree view data";
inline constexpr char16_t kTreeNodeIntoItself[] = u"A tree node cannot move into itself";
inline constexpr char16_t kInvalidImageListData[] = u"Invalid image list data";
inline constexpr char16_t kUnknownPictureClass[] = u"Unknown picture class %1";
inline constexpr char16_t kInvalidPictureData[] = u"Invalid picture data";
inline constexpr char16_t kCannotReadPicture[] = u"Cannot read the picture \"%1\"";
inline constexpr char16_t kCannotWritePicture[] = u"Cannot write the picture \"%1\"";
// Raised by readResource with the path as %1, so a missing ":/forms/main" reads "Resource
// :/forms/main not found".
inline constexpr char16_t kResourceNotFound[] = u"Resource %1 not found";
inline constexpr char16_t kParentIsChild[]
    = u"Control '%1' cannot have itself or one of its children as parent";
inline constexpr char16_t kNoParentWindow[] = u"Control '%1' has no parent window";
inline constexpr char16_t kNotAFormClass[] = u"CreateNew needs a form class";
inline constexpr char16_t kNotADataModuleClass[] = u"CreateNew needs a data module class";
inline constexpr char16_t kVisibleModal[] = u"Cannot make a visible window modal: '%1'";
inline constexpr char16_t kCannotFocus[] = u"Cannot focus a disabled or invisible window: '%1'";

} // namespace kiv::formsmsg
