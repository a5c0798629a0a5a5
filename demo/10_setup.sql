-- Setup objects: the aliases, the metadata and script tables with their "_V" views, the settings.
--
-- The program folds unquoted names as the server does: "SETUP_LISTS_V" reaches setup_lists_v.

-- One row per alias. Every DATABASE holds "_PGS", which alone tells the program that the server is
-- PostgreSQL and that lists are read with "SELECT * FROM name(...)". No CONNSTR column: every alias
-- shares the login connection. REMARK becomes the alias parameter REMARK.
create table aliases (
    rootid      varchar(60) primary key,
    name        varchar(100) not null,
    database    varchar(60) not null check (database like '%\_PGS%'),
    drivername  varchar(20),
    tableprefix varchar(20),
    tablesuffix varchar(20),
    alias       varchar(60),
    remark      varchar(200)
);

insert into aliases (rootid, name, database, tableprefix, alias, remark) values
    -- The setup alias keeps its two blanks on each side: it updates the program's default one.
    ('  SETUP  ', 'Основные настройки', 'KIVB_DEMO_PGS', 'SETUP_', 'SETUP',
     'Описания списков, сценарии и настройки'),
    ('KIV', 'Основные данные', 'KIVB_DEMO_PGS', null, 'KIV', 'Данные демонстрационной базы'),
    -- A second setup alias, only so that the settings table is loaded ("V+"); its lists are the
    -- same rows again, its fields ("F-") and scripts ("S-") are not read.
    (' ЗНАЧЕНИЯ V+ S- F-', 'Значения настроек', 'KIVB_DEMO_PGS', 'SETUP_', 'VALUES',
     'Таблица значений настроек');

-- Lists: one row per list. OBJECTNAME names the list's function, MOVESALIAS its alias (always
-- "KIV": an empty alias would mean the setup alias and its prefix).
create table setup_lists (
    rootid        varchar(60) primary key,
    name          varchar(200) not null default '',
    objectname    varchar(200) not null default '',
    movesalias    varchar(60) not null default 'KIV',
    componentname varchar(100) not null default '',
    key           varchar(60) not null default '',
    customfields  varchar(200) not null default '',
    parentid      integer not null default 0,
    primaryfields varchar(200) not null default '',
    ttlaliases    text not null default '',
    insertsql     text not null default '',
    modifysql     text not null default '',
    deletesql     text not null default '',
    clsname       varchar(60) not null default '',
    clsparentname varchar(60) not null default ''
);

-- Properties: one row per column of a list (and per looked-up column).
create table setup_listfld (
    rootid          varchar(60) not null references setup_lists,
    fieldname       varchar(60) not null,
    name            varchar(200) not null default '',
    displaylabel    varchar(200) not null default '',
    hint            varchar(400) not null default '',
    fieldindex      integer,
    tag             integer,
    displaywidth    integer not null default 10,
    visible         boolean not null default true,
    propertyvisible boolean,
    search          boolean not null default false,
    displayformat   varchar(100) not null default '',
    editformat      varchar(100) not null default '',
    linklistid      varchar(60) not null default '',
    listfieldname   varchar(60) not null default '',
    keyfields       varchar(100) not null default '',
    linkid          varchar(60) not null default '',
    selffieldname   varchar(100) not null default '',
    parentfieldname varchar(60) not null default '',
    paramname       varchar(60) not null default '',
    defaultvalue    varchar(200) not null default '',
    customfield     boolean not null default false,
    required        boolean not null default false,
    propertyname    varchar(60) not null default '',
    -- The condition group of a searchable property (0: none).
    role            integer not null default 0,
    primary key (rootid, fieldname)
);

-- Stored scripts and forms by name.
create table setup_scripts (
    rootid varchar(100) primary key,
    script text not null default ''
);

-- Settings: one row per key, the value in one of the typed columns.
create table setup_vallist (
    rootid    varchar(60) primary key,
    vstring   text,
    vfloat    float8,
    vinteger  integer,
    vdate     date,
    vtime     time,
    vboolean  boolean
);

-- The program reads the views on this server.
create view setup_lists_v as select * from setup_lists;
-- A list's properties in the order of their places: the loader places each column as it reads
-- it, so rows read in any other order (an UPDATE moves a row on this server) move columns.
create view setup_listfld_v as
    select * from setup_listfld order by rootid, fieldindex, fieldname;
create view setup_scripts_v as select * from setup_scripts;
create view setup_vallist_v as select * from setup_vallist;

insert into setup_vallist (rootid, vstring, vfloat, vinteger, vdate, vtime, vboolean) values
    ('ORGNAME', 'ООО «Демонстрация»', null, null, null, null, null),
    ('ORGTOWN', 'Самара', null, null, null, null, null),
    ('VATRATE', null, 20, null, null, null, null),
    ('ROUNDING', null, 0.01, null, null, null, null),
    ('PAGESIZE', null, null, 50, null, null, null),
    ('DOCDAYS', null, null, 30, null, null, null),
    ('PERIODSTART', null, null, null, date '2024-01-01', null, null),
    ('PERIODEND', null, null, null, date '2024-12-31', null, null),
    ('WORKDAYSTART', null, null, null, null, time '09:00', null),
    ('WORKDAYEND', null, null, null, null, time '18:00', null),
    ('CONFIRMDELETE', null, null, null, null, null, true),
    ('SHOWDELETED', null, null, null, null, null, false),
    ('EMPTY', null, null, null, null, null, null);

-- One package script (its name begins with ":"): the program compiles every such script after
-- the setup is loaded, so the functions it declares serve every other script.
insert into setup_scripts (rootid, script) values
    (':ДемоПакет', E'function ДемоКвадрат(X: Integer): Integer;\nbegin\n  Result := X * X;\nend;\n');

-- Stored scripts: two package scripts (":" names, compiled after login in name order, so the
-- second may call the first), a component text and a script that includes it and chooses an
-- operation by whether the package routine "НДС" is compiled.
insert into setup_scripts (rootid, script) values
    (':Библиотека', $s$// The tax part of a gross amount at the rate given, in per cent.
function НДС(Сумма: Variant; Ставка: Variant): Variant;
begin
  Result := Сумма * Ставка / (100 + Ставка)
end;
$s$),
    (':Библиотека2', $s$// The net amount at the rate of 20 per cent.
function БезНДС(Сумма: Variant): Variant;
begin
  Result := Сумма - НДС(Сумма, 20)
end;
$s$),
    ('Демо.Шапка', $s$object VATRATE: tyGetValueN
end$s$),
    ('Демо.Расчет', $s$.Расчет:TY
..Демо.Шапка
{$IFDEF НДС}
object Операция: tyDiv
end
{$ELSE}
object Операция: tyMul
end
{$ENDIF}$s$);

-- The object window's panels. Every panel script is built between "..ПанельПеред" and
-- "..ПанельПосле" into the content panel, each read into it as a whole: the first puts its label
-- at the top, the last at the bottom. A list folder's panel holds an object data module "ObjDM"
-- (its object table given the folder's list and its select parameters) and the list frame over
-- it, captioned with the folder's name; the documents' panel shows the current document's
-- record frame "Элемент" beside the list.
insert into setup_scripts (rootid, script) values
    ('..ПанельПеред', $s$object Панель: TPanel
  object МеткаПеред: TLabel
    Top = 0
    Align = alTop
    Caption = 'Перед панелью'
  end
end$s$),
    ('..ПанельПосле', $s$object Панель: TPanel
  object МеткаПосле: TLabel
    Top = 1000
    Align = alBottom
    Caption = 'После панели'
  end
end$s$),
    ('Единицы.Панель', $s$object Панель: TPanel
  object ObjDM: TObjDM
    ObjTable.ListID = 'единицы'
    ObjTable.SPExec.Params = ':FILTER, :ORDER'
  end
  object Перечень: TGridFrame
    Align = alClient
    Caption = 'Единицы измерения'
    DataSource = ObjDM.ObjDS
  end
end$s$),
    ('Контрагенты.Панель', $s$object Панель: TPanel
  object ObjDM: TObjDM
    ObjTable.ListID = 'контрагенты'
    ObjTable.SPExec.Params = ':FILTER, :ORDER'
  end
  object Перечень: TGridFrame
    Align = alClient
    Caption = 'Контрагенты'
    DataSource = ObjDM.ObjDS
  end
end
..Контрагенты.Новый
..Контрагенты.Отчёт$s$),
    ('Документы.Панель', $s$object Панель: TPanel
  object ObjDM: TObjDM
    ObjTable.ListID = 'документы'
    ObjTable.SPExec.Params = ':FILTER, :ORDER'
  end
  object Элемент: TRecGridFrame
    Align = alRight
    Width = 360
    DataSource = ObjDM.ObjDS
  end
  object Перечень: TGridFrame
    Align = alClient
    Caption = 'Документы'
    DataSource = ObjDM.ObjDS
  end
end
..Документы.Отчёт$s$),
    ('.Контрагенты.Окно', $s$!Окно:TBaseForm
Caption = 'Контрагенты в своём окне'
Tag = -999
Width = 720
Height = 480
object ObjDM: TObjDM
  ObjTable.ListID = 'контрагенты'
  ObjTable.SPExec.Params = ':FILTER, :ORDER'
end
object Перечень: TGridFrame
  Align = alClient
  Caption = 'Контрагенты'
  DataSource = ObjDM.ObjDS
end$s$),
    ('..ЭлементыДоступа', $s$object Панель: TPanel
  object МеткаДоступа: TLabel
    Top = 20
    Align = alTop
    Caption = 'Элементы доступа'
  end
end$s$);

-- The work window the program opens after login and for "Новое": the navigation tree's data
-- module, then the client frame that shows the tree and the object area on a page of the
-- browser window.
insert into setup_scripts (rootid, script) values
    ('.Дерево', $s$.TreeDM:TTreeDM
.ClientForm:TClientForm$s$);

-- The selection window "Выбрать" opens on a linked field (a document's counterparty or unit): the
-- select form over the linked list, shown modally, which hands the chosen key back.
insert into setup_scripts (rootid, script) values
    ('.Выбор', $s$!SelectForm:TSelectForm$s$);

-- The scenario "Новый контрагент" of the folder "Контрагенты" (image -1: the main menu's
-- "Сценарии"), included by the folder's panel after its "ObjDM", the module it refreshes: a tree
-- step choosing the folder, a step whose record grid edits a new row of the folder's list (its
-- script button "Очистить" asks first and empties the row), and a summary step. The start adds the
-- row; the end posts it (and reads the list again on it, for the values the server filled in)
-- when the last step was left by "Далее" and drops it otherwise. The start, the button and a
-- posted end note themselves in the globals "мастер_начат", "мастер_очищен" and "мастер_готов".
insert into setup_scripts (rootid, script) values
    ('Контрагенты.Новый', $s$.НовыйКонтрагент:TWiz
Caption = 'Новый контрагент'
ImageIndex = -1
ClientModule = ObjDM
object WizStart: TY
  BeforeIt = Начало
end
object WizFinal: TY
  BeforeIt = Итог
end
object Строки: TDataSource
  DataSet = ObjDM.ObjTable
end
object Папка: TWizTreeForm
  WizCaption = 'Папка'
end
object Реквизиты: TWizForm
  WizCaption = 'Реквизиты'
  object Сетка: TKIVDBRecGrid
    Left = 0
    Top = 0
    Width = 800
    Height = 400
    Align = alClient
    DataSource = ObjDM.ObjDS
    FirstColWidth = 200
  end
  object Очистить: tyButton
    Caption = 'Очистить'
    RequestText = 'Очистить реквизиты?'
    BeforeIt = Очистка
  end
end
object Сводка: TWizForm
  WizCaption = 'Сводка'
  object МеткаСводки: TLabel
    Left = 16
    Top = 16
    Caption = 'Контрагент будет добавлен в выбранную папку'
  end
end
:
function TНовыйКонтрагент.Начало(Sender, Args: TObject; Res: Integer): Integer;
var
  Строка: TDataSet;
begin
  Строка := Строки.DataSet;
  if not Строка.Active then
    Строка.Open;
  Строка.Append;
  // The steps keep the result of their last showing from run to run: the end reads this one.
  Сводка.ModalResult := mrNone;
  SetGlobal('мастер_начат', 1, nil);
  Result := 0
end;
function TНовыйКонтрагент.Очистка(Sender, Args: TObject; Res: Integer): Integer;
var
  Строка: TDataSet;
begin
  Строка := Строки.DataSet;
  Строка.FieldByName('NAME').Clear;
  Строка.FieldByName('TOWN').Clear;
  SetGlobal('мастер_очищен', 1, nil);
  Result := 0
end;
function TНовыйКонтрагент.Итог(Sender, Args: TObject; Res: Integer): Integer;
var
  Строка: TDataSet;
begin
  Строка := Строки.DataSet;
  if Сводка.ModalResult = mrOk then
  begin
    Строка.Post;
    // Read again on the same row: the values the server filled in show at once.
    Строка.Refresh;
    SetGlobal('мастер_готов', 1, nil)
  end
  else
    Строка.Cancel;
  Result := 0
end;
:
$s$);
