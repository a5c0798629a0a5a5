-- Metadata rows: the lists and their properties.
--
-- Statements are written "EXEC name :P1, ..."; the program runs them as "select * from name(...)".
-- ":OLD_ROWVER" is the version the row was read with (its property ROWVER is hidden): a change or
-- deletion of a row another user changed since is refused.
-- Field names stand for new values, "OLD_" + name for old ones, ":N" and ":-N" for the new and old
-- value of the property tagged N. A list read through a link (a lookup) is called with the
-- parameter text after its procedure's name.

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    -- No component name: the program names the component after the MD5 of the list name. The
    -- modify statement begins with a blank, which switches the lookup caches on.
    ('единицы', 'Единицы измерения', 'единицы :FILTER, :ORDER', '', 'ID', 'ORD=(CODE)',
     'EXEC единицы_вст :ID, :CODE, :NAME',
     ' EXEC единицы_изм :OLD_ID, :ID, :CODE, :NAME, :OLD_ROWVER',
     'EXEC единицы_уд :OLD_ID, :OLD_ROWVER', ''),
    ('контрагенты', 'Контрагенты', 'контрагенты :FILTER, :ORDER', 'CounterpartiesList', 'ID',
     'ORD=(NAME)',
     'EXEC контрагенты_вст :ID, :NAME, :TOWN, :INN, :ACTIVE, :CREDIT, :SINCE, :примечание',
     'EXEC контрагенты_изм :OLD_ID, :ID, :NAME, :TOWN, :INN, :ACTIVE, :CREDIT, :SINCE, :примечание, :OLD_ROWVER',
     'EXEC контрагенты_уд :OLD_ID, :OLD_ROWVER', ''),
    ('документы', 'Документы', 'документы', 'DocumentsList', 'ID', '~DOCDATE>=@30 ;Последние 30 дней~',
     'EXEC документы_вст :ID, :DOCDATE, :DOCNO, :CONTRID, :UNITID, :QTY, :AMOUNT, :BODY',
     'EXEC документы_изм :OLD_ID, :ID, :DOCDATE, :DOCNO, :CONTRID, :UNITID, :QTY, :AMOUNT, :BODY, :OLD_ROWVER',
     'EXEC документы_уд :-1, :OLD_ROWVER', 'TDemoDocument'),
    ('поле_по_тэгу', 'Параметры операторов списков', 'поле_по_тэгу', 'StatementParamsList',
     'PROC;TAG', '', '', '', '', ''),
    ('дерево_корни', 'Корни дерева', 'дерево_корни', 'TreeRootsList', 'ID', '', '', '', '', ''),
    ('дерево_потомки', 'Потомки узла дерева', 'дерево_потомки', 'TreeChildrenList', 'ID', '', '',
     '', '', ''),
    ('дерево_путь', 'Путь к узлу дерева', 'дерево_путь', 'TreePathList', 'ID', '', '', '', '', ''),
    ('дерево_элемент', 'Элемент дерева', 'дерево_элемент', 'TreeElementList', 'ID', '', '', '', '',
     ''),
    ('типы_потомков', 'Типы потомков узла', 'типы_потомков', 'TreeChildTypesList', 'ID', '', '',
     '', '', '');

-- Properties. FIELDINDEX is the column's place in the default view; PARAMNAME "COUNTERn" fills a
-- new key from counter n.

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('единицы', 'ID', 0, 'Код', 'Код', 'Внутренний код единицы', 6, false, false, true, '', 'COUNTER2', 1),
    ('единицы', 'CODE', 1, 'Обозначение', 'Обозн.', 'Краткое обозначение', 8, true, true, true, '', '', 0),
    ('единицы', 'NAME', 2, 'Наименование', 'Наименование', 'Полное наименование', 20, true, true, true, '', '', 0),

    ('контрагенты', 'ID', 0, 'Код', 'Код', 'Код контрагента', 6, true, true, true, '', 'COUNTER1', 1),
    ('контрагенты', 'NAME', 1, 'Наименование', 'Наименование', 'Наименование организации или ФИО', 40, true, true, true, '', '', 0),
    ('контрагенты', 'TOWN', 2, 'Город', 'Город', '', 20, true, true, false, '', '', 0),
    ('контрагенты', 'INN', 3, 'ИНН', 'ИНН', 'Идентификационный номер налогоплательщика', 12, true, true, false, '', '', 0),
    ('контрагенты', 'ACTIVE', 4, 'Действует', 'Дейст-~''вует', 'Работаем ли с контрагентом', 6, true, true, false, 'Да;Нет', '', 0),
    ('контрагенты', 'CREDIT', 5, 'Кредитный лимит', 'Кредитный~''лимит', '', 14, true, false, false, '# ##0.00', '', 0),
    ('контрагенты', 'SINCE', 6, 'Работаем с', 'Работаем с', 'Дата первого договора', 10, true, true, false, 'dd.mm.yyyy', '', 0),
    ('контрагенты', 'примечание', 7, 'Примечание', 'Примечание', '', 30, true, true, false, '', '', 0),

    ('документы', 'ID', 0, 'Код', 'Код', 'Код документа', 6, false, false, true, '', 'COUNTER', 1),
    ('документы', 'DOCDATE', 1, 'Дата', 'Дата', 'Дата документа', 10, true, true, true, 'dd.mm.yyyy', 'DATE', 0),
    ('документы', 'DOCNO', 2, 'Номер', 'Номер', 'Номер документа', 10, true, true, true, '', '', 0),
    ('документы', 'CONTRID', 3, 'Код контрагента', 'Код~''контрагента', '', 6, false, false, false, '', '', 0),
    ('документы', 'CONTRNAME', 4, 'Контрагент', 'Контрагент', 'Наименование контрагента', 30, true, false, false, '', '', 0),
    ('документы', 'UNITID', 5, 'Код единицы', 'Код~''единицы', '', 6, false, false, false, '', '', 0),
    ('документы', 'UNITCODE', 6, 'Единица', 'Ед.', 'Единица измерения', 6, true, false, false, '', '', 0),
    ('документы', 'QTY', 7, 'Количество', 'Кол-во', '', 10, true, true, false, '# ##0.###', '', 0),
    ('документы', 'AMOUNT', 8, 'Сумма', 'Сумма', 'Сумма документа, не меньше нуля', 14, true, true, true, '# ##0.00', '', 0),
    ('документы', 'BODY', 9, 'Документ', 'Документ', 'Текст документа (сжатый)', 10, false, false, false, '', '', 0),

    ('поле_по_тэгу', 'ROOTID', 0, 'Список', 'Список', '', 20, true, false, false, '', '', 0),
    ('поле_по_тэгу', 'PROC', 1, 'Процедура', 'Процедура', '', 20, true, false, false, '', '', 0),
    ('поле_по_тэгу', 'TAG', 2, 'Тэг', 'Тэг', '', 4, true, false, false, '', '', 0),
    ('поле_по_тэгу', 'FIELDNAME', 3, 'Поле', 'Поле', '', 20, true, false, false, '', '', 0),
    ('поле_по_тэгу', 'PARMNAME', 4, 'Параметр', 'Параметр', '', 20, true, false, false, '', '', 0);

-- The document's state and entry time are the server's: the save statements take neither, so
-- nobody types into them (edit format ";;": read-only).
insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, editformat, paramname, tag)
values
    ('документы', 'STATENAME', 10, 'Состояние', 'Состояние', 'Состояние документа', 10, true, true, false, '', ';;', '', 0),
    ('документы', 'CREATED', 11, 'Создан', 'Создан', 'Когда документ введён', 16, true, true, false, 'dd.mm.yyyy hh:nn', ';;', '', 0);

-- The document's date is a search condition group of its own.
update setup_listfld set role = 1 where rootid = 'документы' and fieldname = 'DOCDATE';

-- Links: a document's counterparty and unit are keys of those lists, shown through looked-up
-- columns (SELFFIELDNAME key field "." result field of the linked list).
update setup_listfld set linklistid = 'контрагенты', listfieldname = 'ID', linkid = 'CONTRAGENT'
 where rootid = 'документы' and fieldname = 'CONTRID';
update setup_listfld set selffieldname = 'CONTRID.NAME', editformat = ';;'
 where rootid = 'документы' and fieldname = 'CONTRNAME';
update setup_listfld set linklistid = 'единицы', listfieldname = 'ID', linkid = 'UNIT'
 where rootid = 'документы' and fieldname = 'UNITID';
update setup_listfld set selffieldname = 'UNITID.CODE', editformat = ';;'
 where rootid = 'документы' and fieldname = 'UNITCODE';

-- The four tree lists share their columns.
insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search)
select l.rootid, c.fieldname, c.fieldindex, c.name, c.name, c.width, c.visible, c.search
  from (values ('дерево_корни'), ('дерево_потомки'), ('дерево_путь'), ('дерево_элемент'))
       as l (rootid)
 cross join (values
    ('ID', 0, 'Код узла', 6, false, false),
    ('PARENTID', 1, 'Код родителя', 6, false, false),
    ('NAME', 2, 'Наименование', 30, true, true),
    ('IMAGEINDEX', 3, 'Значок', 4, false, false),
    ('SELECTEDINDEX', 4, 'Значок выбранного', 4, false, false),
    ('STATEINDEX', 5, 'Значок состояния', 4, false, false),
    ('COUNT', 6, 'Потомков', 4, false, false),
    ('TEXTSTYLE', 7, 'Стиль', 4, false, false),
    ('OBJLISTID', 8, 'Список', 20, false, true),
    ('SCRIPTID', 9, 'Форма', 20, false, false),
    ('PANELSCRIPTID', 10, 'Панель', 20, false, false),
    ('DA', 11, 'Можно удалять', 4, false, false),
    ('EA', 12, 'Можно изменять', 4, false, false),
    ('IA', 13, 'Можно добавлять', 4, false, false)) as c (fieldname, fieldindex, name, width, visible, search);

-- The node types a node may have below it.
insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search) values
    ('типы_потомков', 'ID', 0, 'Код типа', 'Код типа', 6, false, false),
    ('типы_потомков', 'NAME', 1, 'Наименование', 'Наименование', 30, true, true);

-- The user's session row of the working-date calendar. A list's statements are used only when
-- all three are given: storing is the same for a new and an existing row.
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('сеанс', 'Сеанс пользователя', 'сеанс', 'SessionList', 'LOGIN', '',
     'EXEC сеанс_изм :SPDATE', 'EXEC сеанс_изм :SPDATE', 'EXEC сеанс_уд :OLD_LOGIN', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('сеанс', 'LOGIN', 0, 'Пользователь', 'Пользователь', 'Имя входа в базу', 20, true, false, true, '', '', 0),
    ('сеанс', 'SPDATE', 1, 'Рабочая дата', 'Рабочая дата', 'Рабочая дата пользователя', 10, true, false, false, 'dd.mm.yyyy', '', 0);

-- Samples: the list "Полная копия" works on, with ID, BASEID and TYPEID.
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('образцы', 'Образцы', 'образцы :FILTER, :ORDER', 'SamplesList', 'ID', 'ORD=(ID)',
     'EXEC образцы_вст :ID, :BASEID, :TYPEID, :NAME, :MATERIAL',
     'EXEC образцы_изм :OLD_ID, :ID, :BASEID, :TYPEID, :NAME, :MATERIAL, :OLD_ROWVER',
     'EXEC образцы_уд :OLD_ID, :OLD_ROWVER', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('образцы', 'ID', 0, 'Код', 'Код', 'Код образца', 6, true, true, true, '', 'COUNTER3', 1),
    ('образцы', 'BASEID', 1, 'Основа', 'Основа', 'Код образца, с которого сделана копия', 6, true, true, false, '', '', 0),
    ('образцы', 'TYPEID', 2, 'Тип', 'Тип', 'Тип образца, у копии 0', 4, true, true, false, '', '', 0),
    ('образцы', 'NAME', 3, 'Наименование', 'Наименование', 'Наименование образца', 30, true, true, true, '', '', 0),
    ('образцы', 'MATERIAL', 4, 'Материал', 'Материал', '', 20, true, true, false, '', '', 0);

-- The stored grid set-ups (read only). The list's presence tells the program that the set-up
-- procedures exist.
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('фп_гриднастройки', 'Настройки таблиц', 'фп_гриднастройки :FILTER, :ORDER', 'GridSetupsList',
     'ID', 'ORD=(ID)', '', '', '', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('фп_гриднастройки', 'ID', 0, 'Код', 'Код', 'Код настройки', 6, true, true, true, '', '', 0),
    ('фп_гриднастройки', 'LISTNAME', 1, 'Список', 'Список', 'Список, к которому относится настройка', 20, true, true, true, '', '', 0),
    ('фп_гриднастройки', 'NAME', 2, 'Наименование', 'Наименование', '', 30, true, true, false, '', '', 0),
    ('фп_гриднастройки', 'USERFLAG', 3, 'Пользовательская', 'Польз.', '1: настройка пользователя', 4, true, false, false, '', '', 0);

-- The lists' statements (read only), shown in the record grid with hints on ":N" and ":-N".
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('фп_списки', 'Операторы списков', 'фп_списки :FILTER, :ORDER', 'ListStatementsList',
     'ROOTID', 'ORD=(ROOTID)', '', '', '', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('фп_списки', 'ROOTID', 0, 'Список', 'Список', 'Код списка', 20, true, true, true, '', '', 0),
    ('фп_списки', 'NAME', 1, 'Наименование', 'Наименование', '', 30, true, true, false, '', '', 0),
    ('фп_списки', 'INSERTSQL', 2, 'Добавление', 'Добавление', 'Оператор добавления', 40, true, false, false, '', '', 0),
    ('фп_списки', 'MODIFYSQL', 3, 'Изменение', 'Изменение', 'Оператор изменения', 40, true, false, false, '', '', 0),
    ('фп_списки', 'DELETESQL', 4, 'Удаление', 'Удаление', 'Оператор удаления', 40, true, false, false, '', '', 0);

-- A document's components: the list the components' module is made with and the one it shows,
-- both over the same function.
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('фп_компоненты', 'Компоненты', 'фп_компоненты', 'ComponentsList', 'ID', '', '', '', '', ''),
    ('фп_элементы', 'Элементы', 'фп_компоненты', 'ElementsList', 'ID', '', '', '', '', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search)
select l.rootid, c.fieldname, c.fieldindex, c.name, c.name, c.width, c.visible, c.search
  from (values ('фп_компоненты'), ('фп_элементы')) as l (rootid)
 cross join (values
    ('ID', 0, 'Код', 6, false, false),
    ('PARENTID', 1, 'Код документа', 6, false, false),
    ('NAME', 2, 'Наименование', 30, true, true)) as c (fieldname, fieldindex, name, width, visible, search);

-- The parameter frame's list (one row of values per tree object), the reference frame's list
-- and the bookmarks a tree node dropped on a list makes.
insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('дерево_параметры', 'Параметры объекта', 'дерево_параметры', 'NodeParamsList', 'BASEID', '',
     '', '', '', ''),
    ('фп_ссылки', 'Ссылки', 'фп_ссылки', 'NodeRefsList', 'ID', '', '', '', '', ''),
    ('закладки', 'Закладки', 'закладки :FILTER, :ORDER', 'BookmarksList', 'ID', 'ORD=(ID)',
     'EXEC закладки_вст :ID, :NODEID, :NAME',
     'EXEC закладки_изм :OLD_ID, :ID, :NODEID, :NAME, :OLD_ROWVER',
     'EXEC закладки_уд :OLD_ID, :OLD_ROWVER', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('дерево_параметры', 'BASEID', 0, 'Объект', 'Объект', 'Код объекта дерева', 6, false, false, true, '', '', 0),
    ('дерево_параметры', 'VSTRING', 1, 'Строка', 'Строка', '', 20, true, false, false, '', '', 0),
    ('дерево_параметры', 'VINTEGER', 2, 'Число', 'Число', '', 8, true, false, false, '', '', 0),
    ('дерево_параметры', 'VDATE', 3, 'Дата', 'Дата', '', 10, true, false, false, 'dd.mm.yyyy', '', 0),
    ('дерево_параметры', 'REF_NAME', 4, 'Ссылка', 'Ссылка', '', 20, true, false, false, '', '', 0),
    ('фп_ссылки', 'ID', 0, 'Код', 'Код', 'Узел, который ссылается', 6, true, false, true, '', '', 0),
    ('фп_ссылки', 'PARENTID', 1, 'Папка', 'Папка', 'Папка узла', 6, true, false, false, '', '', 0),
    ('фп_ссылки', 'TREEENABLED', 2, 'Открывается', 'Открывается', '', 4, false, false, false, '', '', 0),
    ('фп_ссылки', 'NAME', 3, 'Наименование', 'Наименование', '', 30, true, false, false, '', '', 0),
    ('закладки', 'ID', 0, 'Код', 'Код', 'Код закладки', 6, true, true, true, '', 'COUNTER4', 1),
    ('закладки', 'NODEID', 1, 'Узел', 'Узел', 'Узел дерева', 6, true, true, true, '', '', 0),
    ('закладки', 'NAME', 2, 'Наименование', 'Наименование', '', 30, true, true, false, '', '', 0);

-- The row versions the statements read with a row and send back with its change or deletion
-- (":OLD_ROWVER"); the grids never show them.
insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag)
select rootid, 'ROWVER', max(fieldindex) + 1, 'Версия строки', 'Версия',
       'Растёт с каждым изменением строки', 4, false, false, false, '', '', 0
  from setup_listfld
 where rootid in ('единицы', 'контрагенты', 'документы', 'образцы', 'закладки')
 group by rootid;
