#pragma once

#include "shell/modules/kivcompdm.h"

namespace kiv {

// The card list of a register folder: the documents ("фп_карточки") under the last root's
// object, filtered by the register chosen in the registers list, with the document's files.
class TRegCardDM : public TCompDM
{
    KIV_CLASS(TRegCardDM, TCompDM)

public:
    static void describe(ClassBuilder<TRegCardDM> &c);

    TKIVDataSource *RegDS = nullptr;
    TAction *FileOpenAction = nullptr;
    TAction *SelectFileAction = nullptr;
    TDataSet *RegTable() const { return m_regTable; }
    TDataSet *DocFileQuery() const { return m_docFileQuery; }

    // The object module's scroll, then the file actions become available.
    void ObjTableAfterScroll(TDataSet *dataSet);
    // The list of files shown follows the content's check.
    void ViewClientActionExecute(TObject *sender);
    // Stored scripts and the document-file services give these their work.
    void FileOpenActionExecute(TObject *sender);
    void SelectFileActionExecute(TObject *sender);

protected:
    using TCompDM::TCompDM;

    void Init() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TDataSet *m_regTable = nullptr;
    TDataSet *m_docFileQuery = nullptr;
};

// The text the register card module reads into itself: its object table lists the cards.
QString RegCardDMComponentText(const QString &moduleName);

} // namespace kiv
