// Tree nodes that another user deletes, and nodes whose list or panel is missing, met by a user
// of the work window on a copy of the demo database.
#include "controls/kivdbtreeview.h"
#include "demologinrun.h"
#include "platform/db/tdataset.h"
#include "shell/frames/kivclnfr.h"
#include "shell/modules/kivtreedm.h"

#include <QCoreApplication>

namespace kiv::nodegone_db_test {
using namespace Qt::StringLiterals;

class NodeGone : public shelltest::DemoLoginRun
{
protected:
    static int selectedKey(TCustomBrowFrame *frame)
    {
        TTreeNode *selected = frame->DBTreeView->Selected();
        return selected ? DBTreeNodeKey(selected).toInt() : 0;
    }
};

// Regression: a click on a node another user had deleted fell back to its parent without a word,
// and the parent's other children stayed as first read.
TEST_F(NodeGone, aNodeDeletedMeanwhileIsToldAndTheTreeReadAgain)
{
    watcher.query("insert into tree_nodes (id, parentid, sortorder, name, imageindex, "
                  "selectedindex, textstyle, objlistid, panelscriptid) values "
                  "(51, 6, 10, 'Склад', 1, 1, 0, 'единицы', 'Единицы.Панель'), "
                  "(52, 6, 20, 'Цех', 1, 1, 0, 'единицы', 'Единицы.Панель')");
    runLoggedIn([this](TBrowForm *form) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        frame->DBTreeView->Selected()->Expand(false);
        node(frame, 6)->Expand(false);
        ASSERT_NE(node(frame, 51), nullptr);
        // Another user deletes one node and adds another under the same folder.
        watcher.query("delete from tree_nodes where id = 51");
        watcher.query("insert into tree_nodes (id, parentid, sortorder, name, imageindex, "
                      "selectedindex, textstyle, objlistid) values "
                      "(53, 6, 30, 'Новый склад', 1, 1, 0, 'единицы')");
        click(frame, node(frame, 51));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(),
            QStringList {u"Элемент «Склад» больше не существует: его удалил другой пользователь "
                         "(или доступ к нему закрыт). Дерево обновлено."_s});
        EXPECT_EQ(selectedKey(frame), 6);
        EXPECT_EQ(node(frame, 51), nullptr);
        EXPECT_NE(node(frame, 53), nullptr) << "the folder's children were not read again";
        EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);
        EXPECT_EQ(form->Caption(), u"Пустая папка"_s);
        EXPECT_EQ(frame->TreeData()->ObjTable()->FieldByName(u"ID"_s)->AsInteger(), 6);
        // The window goes on: the other node opens without a message.
        click(frame, node(frame, 52));
        EXPECT_EQ(selectedKey(frame), 52);
        EXPECT_EQ(form->Caption(), u"Цех"_s);
        EXPECT_EQ(shown().size(), 1) << qPrintable(shown().join(u'|'));
    });
}

// Regression: a node whose list is not described, or whose panel's stored form the setup does
// not have, showed an empty area without a word. The message names the node and what it lacks,
// and the window goes on.
TEST_F(NodeGone, aNodesMissingListOrPanelIsNamed)
{
    watcher.query("insert into tree_nodes (id, parentid, sortorder, name, imageindex, "
                  "selectedindex, textstyle, objlistid, panelscriptid) values "
                  "(61, 6, 10, 'Без списка', 1, 1, 0, 'нет_списка', 'Единицы.Панель'), "
                  "(62, 6, 20, 'Без панели', 1, 1, 0, 'единицы', 'Нет.Панель')");
    struct Case
    {
        int key;
        QString message;
    };
    const Case cases[] {
        {61, u"Узел «Без списка»: список «нет_списка» не описан."_s},
        {62, u"Узел «Без панели»: сохранённая форма панели «Нет.Панель» не найдена или пуста."_s},
    };
    runLoggedIn([&](TBrowForm *form) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        frame->DBTreeView->Selected()->Expand(false);
        node(frame, 6)->Expand(false);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key);
            presenter.requests.clear();
            click(frame, node(frame, c.key));
            QCoreApplication::processEvents();
            EXPECT_EQ(shown(), QStringList {c.message});
            EXPECT_EQ(selectedKey(frame), c.key);
            EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);
            EXPECT_EQ(form->PageControl->PageCount(), 1);
            // The next node opens as ever.
            presenter.requests.clear();
            click(frame, node(frame, 2));
            EXPECT_EQ(form->Caption(), u"Контрагенты"_s);
            EXPECT_TRUE(shown().isEmpty()) << qPrintable(shown().join(u'|'));
        }
    });
}

} // namespace kiv::nodegone_db_test
