-- Data objects: the tables, the functions behind the lists and their statements, the counters, the
-- user check and the navigation tree.
--
-- Every list is a function name(p_filter, p_order) returning the rows of its table type, so the
-- columns keep their declared types (varchar(n), numeric(15,2)). The program sends its parameters
-- untyped, so no function has overloads: an untyped NULL must pick exactly one.

create table units (
    id   integer primary key,
    code varchar(10) not null unique,
    name varchar(60) not null,
    rowver integer not null default 1
);

create table counterparties (
    id         integer primary key,
    name       varchar(100) not null,
    town       varchar(60) not null default '',
    inn        varchar(12) not null default '',
    active     boolean not null default true,
    credit     numeric(15,2) not null default 0,
    since      date,
    примечание text,
    rowver     integer not null default 1
);

-- BODY holds a document as a raw zlib stream, or bytes that are not one (read as they are).
create table documents (
    id      integer primary key,
    docdate date not null,
    docno   varchar(20) not null,
    contrid integer references counterparties,
    unitid  integer references units,
    qty     numeric(12,3),
    amount  numeric(15,2) not null default 0
        constraint сумма_не_отрицательна check (amount >= 0),
    body    bytea,
    -- The document's state, searched through the state boxes of the search dialog.
    statename varchar(20) not null default 'Открыт',
    -- When the document was entered: a time of day the search compares by day or by minute.
    created timestamp,
    rowver  integer not null default 1
);

-- ROWVER is the row's version, which the user does not see: 1 for a new row, one more with every
-- change, whoever makes it (a trigger on each table, so that psql or another program counts too).
-- The lists' modify and delete statements take the version read with the row and refuse when the
-- row changed since; a change answers the row's new version, an insert 1. A column rather than the
-- server's xmin: xmin is no column of the tables' row types the list functions return, changes
-- with a dump and reload, and is one value for every row a transaction wrote; a version column
-- goes through a view as any other column, and its values are plain numbers a test can predict.
create function следующая_версия()
returns trigger
language plpgsql
as $$
begin
    new.rowver := old.rowver + 1;
    return new;
end $$;

-- The text after " where " and " order by " of a list's select. FILTER is a condition written by
-- the search grid and is applied as it is: the functions run with the caller's rights. ORDER must be
-- a comma list of the source's own columns, each with an optional ASC or DESC.
create function выборка_списка(p_source regclass, p_filter text, p_order text)
returns text
language plpgsql stable
as $$
declare
    columns text[];
    item text;
    parts text[];
    ordering text := '';
begin
    select array_agg(a.attname::text order by a.attnum) into columns
      from pg_attribute a
     where a.attrelid = p_source and a.attnum > 0 and not a.attisdropped;
    if p_order is null or btrim(p_order) = '' then
        ordering := quote_ident(columns[1]);
    else
        foreach item in array string_to_array(p_order, ',') loop
            parts := regexp_match(btrim(item), '^([[:alpha:]_][[:alnum:]_]*)(\s+(asc|desc))?$', 'i');
            if parts is null or not lower(parts[1]) = any (columns) then
                raise exception using errcode = 'invalid_parameter_value',
                    message = format('Недопустимый порядок строк: "%s"', p_order),
                    hint = format('Допустимы столбцы %s с ASC или DESC через запятую',
                                  array_to_string(columns, ', '));
            end if;
            ordering := ordering || case when ordering = '' then '' else ', ' end
                        || quote_ident(lower(parts[1])) || coalesce(' ' || upper(parts[3]), '');
        end loop;
    end if;
    return format('select * from %s%s order by %s', p_source,
                  case when btrim(coalesce(p_filter, '')) = '' then ''
                       else ' where (' || p_filter || ')' end,
                  ordering);
end $$;

-- Units of measure.

create function единицы(p_filter text, p_order text)
returns setof units
language plpgsql stable
as $$
begin
    return query execute выборка_списка('units', p_filter, p_order);
end $$;

-- Counterparties.

create function контрагенты(p_filter text, p_order text)
returns setof counterparties
language plpgsql stable
as $$
begin
    return query execute выборка_списка('counterparties', p_filter, p_order);
end $$;

-- Documents.

create function документы(p_filter text, p_order text)
returns setof documents
language plpgsql stable
as $$
begin
    return query execute выборка_списка('documents', p_filter, p_order);
end $$;

-- Counters: counter n is the sequence named in its row, so two sessions with open transactions
-- never wait for each other and a key once handed out is never handed out again. Counter 0 is the
-- program's default counter.

create sequence counter_documents as integer start with 100;
create sequence counter_counterparties as integer start with 100;
create sequence counter_units as integer start with 100;

create table counters (
    id       integer primary key,
    name     varchar(100) not null,
    sequence regclass not null
);

insert into counters (id, name, sequence) values
    (0, 'Документы', 'counter_documents'),
    (1, 'Контрагенты', 'counter_counterparties'),
    (2, 'Единицы измерения', 'counter_units');

create function sf_counter(p_id integer)
returns integer
language plpgsql
as $$
declare
    counter regclass;
begin
    select c.sequence into counter from counters c where c.id = p_id;
    if counter is null then
        raise exception using errcode = 'invalid_parameter_value',
            message = format('Счётчик %s не описан', coalesce(p_id::text, 'NULL'));
    end if;
    return nextval(counter)::integer;
end $$;

-- Statements of the lists: "EXEC name :P1, ..." in the metadata, run as select * from name(...).
-- A change or deletion that finds no row raises, so that a lost edit is never taken for success.
-- The last parameter of a change or deletion is the version the row was read with ("OLD_ROWVER");
-- a caller that does not give it (NULL) checks nothing, as before versions were kept. A change
-- answers the row's new version in a column ROWVER, which the program takes into the row.

create function строка_не_найдена(p_what text, p_key integer)
returns void
language plpgsql
as $$
begin
    raise exception using errcode = 'no_data_found',
        message = format('%s с кодом %s не найден(а)', p_what, coalesce(p_key::text, 'NULL'));
end $$;

-- Why a change or deletion of the key found no row of the version it was given: the row is gone
-- ("не найден(а)"), or another user changed it since it was read (40001).
create function строка_не_записана(p_table regclass, p_what text, p_key integer)
returns void
language plpgsql
as $$
declare
    present boolean;
begin
    execute format('select exists (select 1 from %s where id = $1)', p_table) into present
        using p_key;
    if not present then
        perform строка_не_найдена(p_what, p_key);
    end if;
    raise exception using errcode = 'serialization_failure',
        message = 'Запись изменена другим пользователем. Обновите список и повторите изменение.',
        detail = format('%s с кодом %s изменён(а) после того, как был(а) прочитан(а)', p_what,
                        p_key);
end $$;

-- Deletes the row of a key from one of the list tables, when it still has the version given.
create function удалить_строку(p_table regclass, p_what text, p_key integer,
                               p_old_rowver integer default null)
returns integer
language plpgsql
as $$
declare
    deleted integer;
begin
    -- Without a version nothing is compared: the rows of some tables carry none.
    execute format('delete from %s where id = $1', p_table)
            || case when p_old_rowver is null then '' else ' and rowver = $2' end
        using p_key, p_old_rowver;
    get diagnostics deleted = row_count;
    if deleted = 0 then
        perform строка_не_записана(p_table, p_what, p_key);
    end if;
    return p_key;
end $$;

create function единицы_вст(p_id integer, p_code varchar, p_name varchar, out id integer,
                            out rowver integer)
language sql
as $$
    insert into units (id, code, name) values (coalesce(p_id, sf_counter(2)), p_code, p_name)
    returning id, rowver
$$;

create function единицы_изм(p_old_id integer, p_id integer, p_code varchar, p_name varchar,
                            p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update units u set id = p_id, code = p_code, name = p_name
     where u.id = p_old_id and (p_old_rowver is null or u.rowver = p_old_rowver)
    returning u.rowver into rowver;
    if not found then
        perform строка_не_записана('units', 'Единица измерения', p_old_id);
    end if;
end $$;

create function единицы_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('units', 'Единица измерения', p_old_id, p_old_rowver)
$$;

create function контрагенты_вст(p_id integer, p_name varchar, p_town varchar, p_inn varchar,
                                p_active boolean, p_credit numeric, p_since date,
                                p_примечание text, out id integer, out rowver integer)
language sql
as $$
    insert into counterparties (id, name, town, inn, active, credit, since, примечание)
    values (coalesce(p_id, sf_counter(1)), p_name, coalesce(p_town, ''), coalesce(p_inn, ''),
            coalesce(p_active, true), coalesce(p_credit, 0), p_since, p_примечание)
    returning id, rowver
$$;

create function контрагенты_изм(p_old_id integer, p_id integer, p_name varchar, p_town varchar,
                                p_inn varchar, p_active boolean, p_credit numeric, p_since date,
                                p_примечание text, p_old_rowver integer default null,
                                out rowver integer)
language plpgsql
as $$
begin
    update counterparties c
       set id = p_id, name = p_name, town = coalesce(p_town, ''), inn = coalesce(p_inn, ''),
           active = coalesce(p_active, true), credit = coalesce(p_credit, 0), since = p_since,
           примечание = p_примечание
     where c.id = p_old_id and (p_old_rowver is null or c.rowver = p_old_rowver)
    returning c.rowver into rowver;
    if not found then
        perform строка_не_записана('counterparties', 'Контрагент', p_old_id);
    end if;
end $$;

create function контрагенты_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('counterparties', 'Контрагент', p_old_id, p_old_rowver)
$$;

-- The state and the entry time are the server's: a new document is open and entered now, and the
-- row answered gives both back to the list's row.
create function документы_вст(p_id integer, p_docdate date, p_docno varchar, p_contrid integer,
                              p_unitid integer, p_qty numeric, p_amount numeric, p_body bytea,
                              out id integer, out rowver integer, out statename varchar,
                              out created timestamp)
language sql
as $$
    insert into documents (id, docdate, docno, contrid, unitid, qty, amount, body, created)
    values (coalesce(p_id, sf_counter(0)), p_docdate, p_docno, p_contrid, p_unitid, p_qty,
            coalesce(p_amount, 0), p_body, localtimestamp(0))
    returning id, rowver, statename, created
$$;

create function документы_изм(p_old_id integer, p_id integer, p_docdate date, p_docno varchar,
                              p_contrid integer, p_unitid integer, p_qty numeric,
                              p_amount numeric, p_body bytea, p_old_rowver integer default null,
                              out rowver integer)
language plpgsql
as $$
begin
    update documents d
       set id = p_id, docdate = p_docdate, docno = p_docno, contrid = p_contrid,
           unitid = p_unitid, qty = p_qty, amount = coalesce(p_amount, 0), body = p_body
     where d.id = p_old_id and (p_old_rowver is null or d.rowver = p_old_rowver)
    returning d.rowver into rowver;
    if not found then
        perform строка_не_записана('documents', 'Документ', p_old_id);
    end if;
end $$;

create function документы_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('documents', 'Документ', p_old_id, p_old_rowver)
$$;

-- Descriptions of the statements' parameters, for the record grid: the parameter that the
-- property tagged TAG fills in procedure PROC.
create table statement_params (
    rootid    varchar(60) not null,
    proc      varchar(100) not null,
    tag       integer not null,
    fieldname varchar(60) not null,
    parmname  varchar(60) not null,
    primary key (proc, tag)
);

-- ROOTID narrows the search when given; NUMBER is taken for the caller's sake and not used.
create function поле_по_тэгу(rootid text, tag integer, proc text, number integer)
returns setof statement_params
language sql stable
as $$
    select s.* from statement_params s
     where s.proc = btrim($3) and s.tag = abs($2) and ($1 is null or s.rootid = $1)
$$;

-- The user check: exactly one row, the user's identifier or 0. Passwords are kept as
-- sha256(salt || password as UTF-8), never as they are.
create table app_users (
    id        integer primary key check (id <> 0),
    name      varchar(60) not null unique,
    fullname  varchar(100) not null default '',
    salt      bytea not null,
    pass_hash bytea not null
);

-- xp_user, which also names the session's program user, is in 50_access.sql with the rights it
-- serves.

-- The navigation tree: one root (-1), children ordered by SORTORDER.
create table tree_nodes (
    id            integer primary key,
    parentid      integer references tree_nodes,
    sortorder     integer not null default 0,
    name          varchar(100) not null,
    imageindex    integer not null default 0,
    selectedindex integer not null default 0,
    stateindex    integer not null default -1,
    textstyle     integer not null default 0,
    objlistid     varchar(60) not null default '',
    scriptid      varchar(100) not null default '',
    panelscriptid varchar(100) not null default '',
    da            boolean not null default true,
    ea            boolean not null default true,
    ia            boolean not null default true,
    check ((id = -1) = (parentid is null))
);
-- A node's children are read by their parent, and each row counts its own.
create index tree_nodes_parentid on tree_nodes (parentid);

create view tree_items as
select n.id, n.parentid, n.name, n.imageindex, n.selectedindex, n.stateindex,
       (select count(*) from tree_nodes c where c.parentid = n.id)::integer as count,
       n.textstyle, n.objlistid, n.scriptid, n.panelscriptid, n.da, n.ea, n.ia
  from tree_nodes n;

-- The tree's functions (дерево_корни, дерево_потомки, дерево_путь, дерево_элемент) answer what
-- the session's program user may see and open: they are in 50_access.sql.

-- Rows. Dates of documents count back from the day of loading, so the default search of the
-- last 30 days always finds some.

insert into units (id, code, name) values
    (1, 'шт', 'Штука'),
    (2, 'кг', 'Килограмм'),
    (3, 'м', 'Метр'),
    (4, 'л', 'Литр'),
    (5, 'уп', 'Упаковка'),
    (6, 'ч', 'Час');

insert into counterparties (id, name, town, inn, active, credit, since, примечание) values
    (1, 'ООО «Ромашка»', 'Москва', '7701000001', true, 150000.00, date '2015-03-12', 'Постоянный покупатель'),
    (2, 'АО «Волжский завод»', 'Самара', '6301000002', true, 500000.00, date '2012-07-01', null),
    (3, 'ИП Соколов Андрей Петрович', 'Тверь', '690100000003', true, 20000.00, date '2019-11-20', 'Оплата только по предоплате'),
    (4, 'ООО «Северный ветер»', 'Архангельск', '2901000004', false, 0.00, date '2010-02-15', 'Договор расторгнут'),
    (5, 'ЗАО «Уральские самоцветы»', 'Екатеринбург', '6601000005', true, 250000.00, date '2016-05-30', null),
    (6, 'ООО «Берёзка»', 'Вологда', '3501000006', true, 75000.00, date '2018-09-03', null),
    (7, 'ПАО «Сибирская энергия»', 'Новосибирск', '5401000007', true, 1000000.00, date '2011-01-10', 'Крупный клиент'),
    (8, 'ООО «Камский берег»', 'Казань', '1601000008', true, 90000.00, date '2017-04-18', null),
    (9, 'ИП Ёлкина Мария Сергеевна', 'Ярославль', '760100000009', true, 15000.00, date '2021-06-07', null),
    (10, 'ООО «Дон-Агро»', 'Ростов-на-Дону', '6101000010', true, 300000.00, date '2014-08-22', 'Сезонные поставки'),
    (11, 'АО «Балтийская верфь»', 'Санкт-Петербург', '7801000011', true, 800000.00, date '2013-12-01', null),
    (12, 'ООО «Тульский пряник»', 'Тула', '7101000012', true, 40000.00, date '2020-02-14', null),
    (13, 'ООО «Кубань-Сад»', 'Краснодар', '2301000013', false, 0.00, date '2015-10-05', 'Приостановлен'),
    (14, 'ООО «Окская мануфактура»', 'Нижний Новгород', '5201000014', true, 120000.00, date '2016-03-28', null),
    (15, 'АО «Пермские моторы»', 'Пермь', '5901000015', true, 600000.00, date '2012-09-17', null),
    (16, 'ООО «Алтайский мёд»', 'Барнаул', '2201000016', true, 30000.00, date '2022-01-25', 'Новый поставщик'),
    (17, 'ИП Ким Сергей Владимирович', 'Владивосток', '250100000017', true, 10000.00, date '2023-04-11', null),
    (18, 'ООО «Байкал-Тур»', 'Иркутск', '3801000018', true, 55000.00, date '2019-07-19', null),
    (19, 'ООО «Печора»', 'Сыктывкар', '1101000019', true, 25000.00, date '2020-10-30', null),
    (20, 'АО «Красноярский алюминий»', 'Красноярск', '2401000020', true, 900000.00, date '2011-05-05', null),
    (21, 'ООО «Омский хлеб»', 'Омск', '5501000021', true, 65000.00, date '2018-12-12', null),
    (22, 'ООО «Курская аномалия»', 'Курск', '4601000022', false, 0.00, date '2014-04-04', 'Долг по оплате'),
    (23, 'ООО «Рязанские просторы»', 'Рязань', '6201000023', true, 45000.00, date '2017-08-08', null),
    (24, 'АО «Смоленский лён»', 'Смоленск', '6701000024', true, 110000.00, date '2013-06-16', null),
    (25, 'ООО «Калужская застава»', 'Калуга', '4001000025', true, 35000.00, date '2021-09-09', null),
    (26, 'ООО «Псковская крепость»', 'Псков', '6001000026', true, 20000.00, date '2022-11-02', null),
    (27, 'ИП Орлова Елена Игоревна', 'Орёл', '570100000027', true, 12000.00, date '2023-02-20', 'Оплата наличными'),
    (28, 'ООО «Мурманский порт»', 'Мурманск', '5101000028', true, 400000.00, date '2012-03-03', null),
    (29, 'ООО «Д''Артаньян»', 'Тамбов', '6801000029', true, 18000.00, date '2019-05-15', null),
    (30, 'ООО «Чебоксарский трикотаж»', 'Чебоксары', '2101000030', true, 52000.00, date '2016-11-11', null);

insert into documents (id, docdate, docno, contrid, unitid, qty, amount, body) values
    (1, current_date - 2, 'СЧ-2401', 1, 5, 10.000, 3500.00,
     decode('789c1dcbcb0980301404c056b60091446cd02490a3e4e2dd0e1e88207e5bd86dc14afcdc67382aab2880070d3c7971a32928e24e039ad6f91a2c8adc699c7ea3c445dd17d457f00e6f3265ce5ceb07c1a6306b', 'hex')),
    (2, current_date - 5, 'ДП-17', 2, 2, 1250.500, 187575.00,
     decode('789c458dcb0980400c445b49058227db5b45104f2288575b58d4c0b2f86961d2829538f1e22184e4bd4c30e1c2c65a715910dc6cb535885c642479da59caaa102c3fb01e09d95db500c58e68a33542ea39d173569fd43ae293b6caf784a69fd1204d36e0402a5e913857b7', 'hex')),
    (3, current_date - 12, 'АС-0103', 7, null, null, 0.00,
     decode('789c1dcbb10d80301043d1556e02664cd250d0c026d14988105058e17b230e3acb7e66a5ab9832ceae44a759c4834ae366445595356b5361e0f64dc6f363d7c269f1f1402940e59a5e2dc93841', 'hex')),
    (4, current_date - 25, 'ТН-204', 14, 1, 300.000, 12450.50,
     decode('789cbb30f7c2860bbb2eec06925b2eecbdb0e162bfc2a396690a460626560a17365fd87461df85ed40991d3a0a173b2e365f6cb8d87c61ffc56e1d850b5b2ef65dd878612b50e70e3d000cb42bc5', 'hex')),
    (5, current_date - 45, 'ЖО-0005', 11, 6, 8.000, 96000.00,
     decode('789cbbb0f062d3c5860bfb2eecbab041e1c2b68bcd40cede0b1b2eec0671f75dd87f612b5060c3c5b60b3b2eecd453b830aa7a54f5a8ea51d5a3aa47558f48d5009798e625', 'hex')),
    (6, current_date - 90, 'П-88', 10, null, null, 0.00,
     decode('789c158cdb09803010045b4905d6982808826809b610c483f88a2dcc76e405f66b6658368a92661e6a68fb30458c97aa84059791ca456ece997a32bb83123cca1e707b7f68d0a289c219fccc3c5c35763f867d4175', 'hex')),
    -- Kept without compression: the program reads such a document as it is.
    (7, current_date - 400, 'СЧ-1999', 5, 4, 200.000, 15800.00,
     decode('d094d0bed0bad183d0bcd0b5d0bdd18220d0b1d0b5d0b720d181d0b6d0b0d182d0b8d18f3a20d0bed0b1d18bd187d0bdd18bd0b920d182d0b5d0bad181d1822e', 'hex')),
    (8, current_date - 800, 'СЧ-1500', 20, 2, 5000.000, 725000.00, null);

update documents
   set statename = case when id in (3, 6) then 'Отменён' when id > 5 then 'Закрыт' else 'Открыт' end,
       created = docdate + make_interval(hours => 8 + id, mins => 5 * id);

-- Versions count from here: the demo rows start at 1.
create trigger версия before update on units
    for each row execute function следующая_версия();
create trigger версия before update on counterparties
    for each row execute function следующая_версия();
create trigger версия before update on documents
    for each row execute function следующая_версия();

insert into statement_params (rootid, proc, tag, fieldname, parmname) values
    ('документы', 'документы_уд', 1, 'ID', 'p_old_id'),
    ('документы', 'документы_изм', 1, 'ID', 'p_id'),
    ('документы', 'документы_вст', 1, 'ID', 'p_id');

-- Demo users (passwords in demo/README.md).
insert into app_users (id, name, fullname, salt, pass_hash) values
    (1, 'operator', 'Оператор демонстрационной базы',
     decode('c1e12d49bc0d3b28c0079bb2c841fd77', 'hex'),
     decode('f5712eec52c1e996ee59795f293ae197ad400324f8963dd7ac984518df7090c6', 'hex')),
    (2, 'Петрова', 'Петрова Анна Васильевна',
     decode('e3a1a72d9c84bb452afba7286ee3bc43', 'hex'),
     decode('184a56647e32740e342fa6783d4d88c72efec2bf1a65d3066927d7438722563d', 'hex'));

insert into tree_nodes (id, parentid, sortorder, name, imageindex, selectedindex, textstyle, objlistid) values
    (-1, null, 0, 'Демонстрационная база', 0, 0, 1, ''),
    (1, -1, 10, 'Единицы измерения', 1, 1, 0, 'единицы'),
    (2, -1, 20, 'Контрагенты', 1, 1, 0, 'контрагенты'),
    (3, -1, 30, 'Документы', 2, 2, 0, 'документы'),
    (4, 3, 10, 'Архив документов', 3, 3, 0, 'документы'),
    (5, 4, 10, 'Прошлые годы', 3, 3, 2, 'документы'),
    (6, -1, 40, 'Пустая папка', 4, 4, 0, '');

-- What the object window builds for a node: each list folder its panel script (setup_scripts);
-- a node whose panel script begins with a single "." opens in a window of its own; the children
-- of node -300000 show the access-rights elements whatever their own columns say. The extra
-- nodes sit under the first folder, so that the tree's order after it stays as it was.
update tree_nodes set panelscriptid = 'Единицы.Панель' where id = 1;
update tree_nodes set panelscriptid = 'Контрагенты.Панель' where id = 2;
update tree_nodes set panelscriptid = 'Документы.Панель' where id in (3, 4, 5);
insert into tree_nodes (id, parentid, sortorder, name, imageindex, selectedindex, textstyle, objlistid,
        panelscriptid) values
    (7, 1, 10, 'Контрагенты в своём окне', 1, 1, 0, 'контрагенты', '.Контрагенты.Окно'),
    (-300000, 1, 20, 'Права доступа', 4, 4, 0, '', ''),
    (8, -300000, 10, 'Элементы доступа', 4, 4, 0, 'фп_справочник', '');

-- What a save may run through the main data module's commit query ("EXEC после_сохранения"):
-- one row per save, written in the transaction of the saved work, so the row and the work
-- become visible together or not at all.
create table журнал_сохранений (
    id integer generated always as identity primary key,
    сохранено timestamptz not null default clock_timestamp(),
    транзакция bigint not null default txid_current()
);

create function после_сохранения() returns integer
language sql as $$
    insert into журнал_сохранений default values returning id
$$;

-- The user's session row: one per database login and program user (USERID, 0 for a session the
-- user check never named), its working date ("SPDATE", NULL until the calendar stores one). The
-- program's users share the database login: keyed by the login alone, one user's working date
-- was every user's, and one user's unsaved change of it held the others' calendars. The list
-- always answers the caller's row, also before any is stored.
create table user_sessions (
    login varchar(63) not null,
    spdate date,
    userid integer not null default 0,
    primary key (login, userid)
);

create function сеанс_пользователь() returns integer
language sql stable as $$
    select coalesce(nullif(current_setting('kiv.program_user', true), '')::integer, 0)
$$;

create function сеанс() returns table (login varchar, spdate date)
language sql stable as $$
    select current_user::varchar,
           (select s.spdate from user_sessions s
             where s.login = current_user and s.userid = сеанс_пользователь())
$$;

create function сеанс_изм(p_spdate timestamp) returns varchar
language sql as $$
    insert into user_sessions as s (login, userid, spdate)
    values (current_user, сеанс_пользователь(), p_spdate::date)
        on conflict (login, userid) do update set spdate = excluded.spdate
    returning s.login
$$;

-- Forgets the caller's stored day; another login's or program user's row is never touched.
create function сеанс_уд(p_login varchar) returns varchar
language sql as $$
    delete from user_sessions
     where login = current_user and login = p_login and userid = сеанс_пользователь();
    select current_user::varchar
$$;

-- Samples: a copy made by "Полная копия" names the sample it was copied from (BASEID) and starts
-- with type 0; keys come from counter 3.
create table samples (
    id       integer primary key,
    baseid   integer,
    typeid   integer not null default 0,
    name     varchar(60) not null,
    material varchar(40) not null default '',
    rowver   integer not null default 1
);

create trigger версия before update on samples
    for each row execute function следующая_версия();

create sequence counter_samples as integer start with 100;

insert into counters (id, name, sequence) values (3, 'Образцы', 'counter_samples');

create function образцы(p_filter text, p_order text)
returns setof samples
language plpgsql stable
as $$
begin
    return query execute выборка_списка('samples', p_filter, p_order);
end $$;

create function образцы_вст(p_id integer, p_baseid integer, p_typeid integer, p_name varchar,
                            p_material varchar, out id integer, out rowver integer)
language sql
as $$
    insert into samples (id, baseid, typeid, name, material)
    values (coalesce(p_id, sf_counter(3)), p_baseid, coalesce(p_typeid, 0), p_name,
            coalesce(p_material, ''))
    returning id, rowver
$$;

create function образцы_изм(p_old_id integer, p_id integer, p_baseid integer, p_typeid integer,
                            p_name varchar, p_material varchar,
                            p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update samples s set id = p_id, baseid = p_baseid, typeid = coalesce(p_typeid, 0),
                         name = p_name, material = coalesce(p_material, '')
     where s.id = p_old_id and (p_old_rowver is null or s.rowver = p_old_rowver)
    returning s.rowver into rowver;
    if not found then
        perform строка_не_записана('samples', 'Образец', p_old_id);
    end if;
end $$;

create function образцы_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('samples', 'Образец', p_old_id, p_old_rowver)
$$;

insert into samples (id, baseid, typeid, name, material) values
    (1, null, 1, 'Образец стали', 'Сталь 20'),
    (2, 1, 0, 'Копия образца стали', 'Сталь 20'),
    (3, null, 2, 'Образец меди', 'Медь М1');

-- Stored grid set-ups, read by the program and never written by it: per list, the conditions
-- under which a set-up applies (TYPEID: the setting's key, VAL: the value it must equal) and the
-- columns it shows (ROOTID: the property; visibility flags 1 or 0; width 0 = the property's own).
create table grid_setups (
    id       integer primary key,
    listname varchar(60) not null,
    name     varchar(100) not null default '',
    userflag integer not null default 0 check (userflag in (0, 1))
);

create table grid_setup_items (
    setupid integer not null references grid_setups on delete cascade,
    typeid  integer not null,
    val     varchar(200) not null default '',
    primary key (setupid, typeid)
);

create table grid_setup_fields (
    setupid              integer not null references grid_setups on delete cascade,
    rootid               varchar(60) not null,
    fieldindex           integer not null,
    fieldvisible         integer not null default 1 check (fieldvisible in (0, 1)),
    fieldpropertyvisible integer not null default 1 check (fieldpropertyvisible in (0, 1)),
    fieldcolumnwidth     integer not null default 0 check (fieldcolumnwidth >= 0),
    primary key (setupid, rootid)
);

-- The set-ups of a list, in the order the program tries them. -45500 asks for a list's set-ups
-- by its name; the three arguments between are taken for the caller's sake and not used.
create function fp_gridsetups(p_kind integer, p_objectid integer, p_typeid integer,
                              p_userid integer, p_listname text)
returns table (id integer, userflag integer)
language sql stable
as $$
    select s.id, s.userflag from grid_setups s
     where p_kind = -45500 and s.listname = p_listname
     order by s.id
$$;

create function fp_gridsetupitemcs(p_id integer)
returns table (typeid integer, val varchar)
language sql stable
as $$
    select i.typeid, i.val from grid_setup_items i where i.setupid = p_id order by i.typeid desc
$$;

create function fp_gridsetupfields(p_id integer)
returns table (rootid varchar, fieldindex integer, fieldvisible integer,
               fieldpropertyvisible integer, fieldcolumnwidth integer)
language sql stable
as $$
    select f.rootid, f.fieldindex, f.fieldvisible, f.fieldpropertyvisible, f.fieldcolumnwidth
      from grid_setup_fields f
     where f.setupid = p_id
     order by f.fieldindex
$$;

-- The base of a navigation-tree object: the folder it lies in (empty for the root). One row
-- for a known object, none for an unknown one.
create function fp_gridsetupbid(p_objectid integer)
returns table (baseid varchar)
language sql stable
as $$
    select coalesce(n.parentid::varchar, '') from tree_nodes n where n.id = p_objectid
$$;

-- The list of set-ups, so that the program knows the storage exists.
create function фп_гриднастройки(p_filter text, p_order text)
returns setof grid_setups
language plpgsql stable
as $$
begin
    return query execute выборка_списка('grid_setups', p_filter, p_order);
end $$;

-- Two set-ups of the documents: one for the folder "Архив документов" (object 4), one for every
-- object inside it (base 4) that record grids take as well.
insert into grid_setups (id, listname, name, userflag) values
    (1, 'документы', 'Архив документов', 0),
    (2, 'документы', 'Внутри архива', 0);

insert into grid_setup_items (setupid, typeid, val) values
    (1, -45110, '4'),
    (1, -45160, '0'),
    (2, -45120, '4'),
    (2, -45150, '1');

insert into grid_setup_fields (setupid, rootid, fieldindex, fieldvisible, fieldpropertyvisible,
                               fieldcolumnwidth) values
    (1, 'DOCNO', 0, 1, 1, 8),
    (1, 'DOCDATE', 1, 1, 1, 0),
    (1, 'CONTRNAME', 2, 1, 1, 24),
    (1, 'STATENAME', 3, 1, 1, 0),
    (1, 'AMOUNT', 4, 1, 1, 0),
    (1, 'QTY', 5, 0, 1, 0),
    (1, 'UNITCODE', 6, 0, 1, 0),
    (1, 'CREATED', 7, 0, 0, 0),
    (2, 'DOCDATE', 0, 1, 1, 0),
    (2, 'DOCNO', 1, 1, 1, 0),
    (2, 'AMOUNT', 2, 1, 1, 0),
    (2, 'STATENAME', 3, 1, 1, 0),
    (2, 'CONTRNAME', 4, 0, 1, 0),
    (2, 'CREATED', 5, 0, 0, 0);

-- The lists' statements, for the record grid's parameter hints (":N" and ":-N" references).
create view list_statements as
select l.rootid, l.name, l.insertsql, l.modifysql, l.deletesql from setup_lists l;

create function фп_списки(p_filter text, p_order text)
returns setof list_statements
language plpgsql stable
as $$
begin
    return query execute выборка_списка('list_statements', p_filter, p_order);
end $$;

-- The components of a document: the detail list of the components' module under a root's object
-- table. X, FILTER and ORDER are taken and not used; the rows follow their number.
create table components (
    id integer primary key,
    parentid integer not null,
    name text not null
);

insert into components (id, parentid, name) values
    (1, 1, 'Спецификация'),
    (2, 1, 'Счёт'),
    (3, 2, 'Акт');

create function фп_компоненты(id integer, x integer, filter text, "order" text)
returns setof components
language sql stable
as $$
    select c.* from components c where c.parentid = $1 order by c.id
$$;

-- The default parameters of a tree object, one row per object: what the parameter frame shows
-- and what scripts read as the object's values. X, FILTER and ORDER are taken and not used.
create table node_params (
    baseid   integer primary key references tree_nodes,
    vstring  varchar(100),
    vinteger integer,
    vdate    date,
    ref_name varchar(100)
);

insert into node_params (baseid, vstring, vinteger, vdate, ref_name) values
    (1, 'Справочник', 10, date '2020-01-01', 'Единицы измерения'),
    (2, 'Партнёры', 30, date '2021-06-15', 'Контрагенты'),
    (3, 'Журнал', 8, null, 'Документы');

create function дерево_параметры(id integer, x integer, filter text, "order" text)
returns setof node_params
language sql stable
as $$
    select p.* from node_params p where p.baseid = $1
$$;

-- The tree objects that refer to an object (BASEID): the reference frame opens the row's node
-- (ID) or its folder (PARENTID); TREEENABLED 0 marks a row that cannot be opened itself. X, FILTER
-- and ORDER are taken and not used; the rows follow their number.
create table node_refs (
    baseid      integer not null references tree_nodes,
    sortorder   integer not null,
    id          integer not null references tree_nodes,
    parentid    integer references tree_nodes,
    treeenabled integer not null,
    name        varchar(100) not null,
    primary key (baseid, sortorder)
);

insert into node_refs (baseid, sortorder, id, parentid, treeenabled, name) values
    (2, 1, 4, 3, 1, 'Архив документов'),
    (2, 2, 6, -1, 0, 'Пустая папка'),
    (3, 1, 2, -1, 1, 'Контрагенты');

create function фп_ссылки(baseid integer, x integer, filter text, "order" text)
returns table (id integer, parentid integer, treeenabled integer, name varchar)
language sql stable
as $$
    select r.id, r.parentid, r.treeenabled, r.name from node_refs r
     where r.baseid = $1 order by r.sortorder
$$;

-- Bookmarks: tree nodes dropped on a list. NODEID must be a node; a bookmark without a name
-- takes its node's. Keys come from counter 4.
create table bookmarks (
    id     integer primary key,
    nodeid integer not null references tree_nodes,
    name   varchar(100) not null,
    rowver integer not null default 1
);

create trigger версия before update on bookmarks
    for each row execute function следующая_версия();

create sequence counter_bookmarks as integer start with 100;

insert into counters (id, name, sequence) values (4, 'Закладки', 'counter_bookmarks');

insert into bookmarks (id, nodeid, name) values
    (1, 2, 'Контрагенты');

create function закладки(p_filter text, p_order text)
returns setof bookmarks
language plpgsql stable
as $$
begin
    return query execute выборка_списка('bookmarks', p_filter, p_order);
end $$;

create function закладки_вст(p_id integer, p_nodeid integer, p_name varchar, out id integer,
                             out rowver integer)
language sql
as $$
    insert into bookmarks (id, nodeid, name)
    values (coalesce(p_id, sf_counter(4)), p_nodeid,
            coalesce(p_name, (select n.name from tree_nodes n where n.id = p_nodeid), ''))
    returning id, rowver
$$;

create function закладки_изм(p_old_id integer, p_id integer, p_nodeid integer, p_name varchar,
                             p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update bookmarks b set id = p_id, nodeid = p_nodeid, name = coalesce(p_name, '')
     where b.id = p_old_id and (p_old_rowver is null or b.rowver = p_old_rowver)
    returning b.rowver into rowver;
    if not found then
        perform строка_не_записана('bookmarks', 'Закладка', p_old_id);
    end if;
end $$;

create function закладки_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('bookmarks', 'Закладка', p_old_id, p_old_rowver)
$$;

-- The work window's drag and drop and its go-to commands. The built-in privileged user "ADM" (the
-- program's default name for it) may move nodes; its password is in demo/README.md.
insert into app_users (id, name, fullname, salt, pass_hash) values
    (3, 'ADM', 'Администратор демонстрационной базы',
     decode('5a0f3c7e91b24d68a3c1e0f27b9d4c15', 'hex'),
     decode('aa15cb0e23fb04cc35e3e03c0cf60395daf14b1caa68d1252ba170495dd4f213', 'hex'));

-- The node types a node may have below it (the frame's child-type list): here every folder may
-- hold folders.
create function типы_потомков(parentid integer)
returns table (id integer, name varchar(100))
language sql stable
as $$
    select n.id, n.name from tree_nodes n
     where n.parentid = $1 and n.objlistid = '' and n.id > 0
     order by n.sortorder, n.id
$$;

-- Moves DRAG below DROP as its last child; a move below itself would make a cycle and is
-- refused, as is a move of the root or to a node that does not exist.
create function sp_movetreeitem(drag integer, drop integer)
returns table (moved integer)
language plpgsql
as $$
begin
    if drag = -1 or not exists (select 1 from tree_nodes where id = drag)
       or not exists (select 1 from tree_nodes where id = drop) then
        raise exception 'Узел % нельзя перенести в узел %', drag, drop;
    end if;
    if exists (
        with recursive up (id, parentid) as (
            select n.id, n.parentid from tree_nodes n where n.id = drop
            union all
            select n.id, n.parentid from tree_nodes n join up on n.id = up.parentid)
        select 1 from up where up.id = drag) then
        raise exception 'Узел % нельзя перенести внутрь самого себя', drag;
    end if;
    update tree_nodes
       set parentid = drop,
           sortorder = coalesce((select max(c.sortorder) from tree_nodes c where c.parentid = drop), 0) + 10
     where id = drag;
    return query select drag;
end $$;

-- The go-to commands read two tables of the original layout: items (ID, PARENTID, BASEID) and
-- nodes (ID, TYPEID). The tree node 6 ("Пустая папка") is an item whose base 20 is a node of type
-- 10; item 10 lies in folder 3 ("Документы") and item 20 in folder 2 ("Контрагенты"): for node 6
-- the class query answers 3 (and type 10), the document query 2.
create table items (
    id integer primary key,
    parentid integer,
    baseid integer
);

create table nodes (
    id integer primary key,
    typeid integer
);

insert into items (id, parentid, baseid) values
    (10, 3, null),
    (20, 2, null),
    (6, -1, 20);
insert into nodes (id, typeid) values
    (20, 10);

-- Jobs: an object whose key text the job frame shows, saves and runs as a report. The list
-- "задания" answers the jobs (BASEID and TYPEID are what the text list is called with); the list
-- "поле_текст" answers the text of an object (BASEID) of a kind (TYPEID), one row or none.
create table jobs (
    id     integer primary key,
    typeid integer not null default 1,
    name   varchar(100) not null,
    text   text not null default '',
    rowver integer not null default 1
);

create trigger версия before update on jobs
    for each row execute function следующая_версия();

create view jobs_v as select j.id, j.id as baseid, j.typeid, j.name from jobs j;

create function задания(p_filter text, p_order text)
returns setof jobs_v
language plpgsql stable
as $$
begin
    return query execute выборка_списка('jobs_v', p_filter, p_order);
end $$;

create function поле_текст(baseid integer, typeid integer)
returns table (id integer, typeid integer, text text, rowver integer)
language sql stable
as $$
    select j.id, j.typeid, j.text, j.rowver from jobs j where j.id = $1 and j.typeid = $2
$$;

create function поле_текст_изм(p_old_id integer, p_old_typeid integer, p_text text,
                               p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update jobs j set text = coalesce(p_text, '')
     where j.id = p_old_id and j.typeid = p_old_typeid
       and (p_old_rowver is null or j.rowver = p_old_rowver)
    returning j.rowver into rowver;
    if not found then
        if exists (select 1 from jobs j where j.id = p_old_id and j.typeid = p_old_typeid) then
            perform строка_не_записана('jobs', 'Задание', p_old_id);
        end if;
        perform строка_не_найдена('Задание', p_old_id);
    end if;
end $$;

-- The text belongs to its object: adding one sets the object's text, removing one empties it.
create function поле_текст_вст(p_id integer, p_typeid integer, p_text text, out rowver integer)
language sql
as $$
    select поле_текст_изм(p_id, p_typeid, p_text)
$$;

create function поле_текст_уд(p_old_id integer, p_old_typeid integer,
                              p_old_rowver integer default null)
returns integer
language sql
as $$
    select поле_текст_изм(p_old_id, p_old_typeid, '', p_old_rowver)
$$;

-- The demonstration job asks for its parameters in a dialog with every kind of item, then
-- writes the counterparties as a text report into the temporary folder; the second job is empty.
insert into jobs (id, typeid, name, text) values
    (1, 1, 'Демонстрационное задание', $k$// Параметры в окне диалога, затем список контрагентов в текстовый отчёт.
-DIALOG
  FORM CAP "Параметры задания" STYLE Default
  TEXT CAP "Задание строит список контрагентов с их кредитными лимитами."
  SEPARATOR
  EDIT CAP "Количество копий" VAR Copies TYPE Integer DEF 1
  EDIT CAP "Наценка" VAR Rate TYPE Float DEF 1.5
  EDIT CAP "На дату" TYPE Date VAR Day DEF 05.03.2024
  EDIT CAP "Файл образца" VAR Sample OPENFILE On DEFAULTEXT txt
  RADIOGROUP CAP "Порядок" VAR Order ITEM name "по наименованию" ITEM town "по городу" ITEMINDEX 0
  COMBOBOX CAP "Город" VAR Town ITEM 1 Самара ITEM 2 Москва DEF 1
  CHECKLISTBOX CAP "Колонки" VAR Columns ITEM "1;0;TOWN;1" Город ITEM "1;0;INN" ИНН
SHOW
-REPFORMAT TEXT
-REPQ "select id, name, credit from counterparties order by name"
-TOTAL CREDIT Sum
-REPBUILD$k$),
    (2, 1, 'Пустое задание', '');

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('задания', 'Задания', 'задания :FILTER, :ORDER', 'JobsList', 'ID', 'ORD=(NAME)', '', '', '', ''),
    ('поле_текст', 'Текст объекта', 'поле_текст', 'ObjectTextList', 'ID;TYPEID', '',
     'EXEC поле_текст_вст :ID, :TYPEID, :TEXT',
     'EXEC поле_текст_изм :OLD_ID, :OLD_TYPEID, :TEXT, :OLD_ROWVER',
     'EXEC поле_текст_уд :OLD_ID, :OLD_TYPEID, :OLD_ROWVER', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('задания', 'ID', 0, 'Код', 'Код', 'Код задания', 6, false, false, true, '', '', 1),
    ('задания', 'BASEID', 1, 'Объект', 'Объект', '', 6, false, false, false, '', '', 0),
    ('задания', 'TYPEID', 2, 'Вид', 'Вид', '', 4, false, false, false, '', '', 0),
    ('задания', 'NAME', 3, 'Наименование', 'Наименование', 'Наименование задания', 40, true, true, true, '', '', 0),
    ('поле_текст', 'ID', 0, 'Объект', 'Объект', '', 6, false, false, true, '', '', 0),
    ('поле_текст', 'TYPEID', 1, 'Вид', 'Вид', '', 4, false, false, true, '', '', 0),
    ('поле_текст', 'TEXT', 2, 'Текст', 'Текст', 'Сценарий задания', 60, true, false, false, '', '', 0),
    ('поле_текст', 'ROWVER', 3, 'Версия строки', 'Версия', 'Растёт с каждым изменением текста', 4, false, false, false, '', '', 0);

-- The folder of jobs, under the first folder as the other extra nodes: its panel holds the jobs'
-- module and the job frame.
insert into tree_nodes (id, parentid, sortorder, name, imageindex, selectedindex, textstyle, objlistid,
        panelscriptid) values
    (9, 1, 30, 'Задания', 2, 2, 0, 'задания', 'Задания.Панель');

insert into setup_scripts (rootid, script) values
    ('Задания.Панель', $s$object Панель: TPanel
  object ObjDM: TObjDM
    ObjTable.ListID = 'задания'
    ObjTable.SPExec.Params = ':FILTER, :ORDER'
  end
  object JobFrame: TJobFrame
    Top = 40
    Height = 300
    Align = alTop
    Caption = 'Сценарий задания'
  end
end$s$);

-- Reports: the report scenario lists the report objects of a folder (SPBASEID: the folder's node;
-- BASEID, the current object, is taken and not used) and the reports of a report object
-- (BASEID), each with its key text. X, A, B and C are taken and not used.
create table report_objects (
    id       integer primary key,
    folderid integer not null references tree_nodes,
    name     varchar(100) not null
);

create table reports (
    id       integer primary key,
    objectid integer not null references report_objects,
    name     varchar(100) not null,
    keytext  text not null
);

insert into report_objects (id, folderid, name) values
    (1, 2, 'Контрагенты'),
    (2, 3, 'Документы');

insert into reports (id, objectid, name, keytext) values
    (1, 1, 'Список контрагентов', $k$// Контрагенты с их кредитными лимитами и итогом.
-REPFORMAT HTML
-REPQ "select id, name, town, credit from counterparties order by name"
-NULL TOWN ""
-NOTOTAL ID
-HEAD SHOWING On
-CAP ID "Код" -CAP NAME "Контрагент" -CAP TOWN "Город" -CAP CREDIT "Кредитный лимит"
-TOTAL CREDIT Sum -TAIL SHOWING On
-REPBUILD
-REPOPEN
$k$),
    (2, 1, 'Документы контрагента', $k$// Документы одного контрагента, названного в окне диалога. Наименование уходит в запрос
// параметром :Contr (его значение сервер читает как значение, а не как текст запроса).
-DIALOG
  FORM CAP "Документы контрагента"
  EDIT CAP "Контрагент" VAR Contr DEF "АО «Волжский завод»"
SHOW
-REPFORMAT TEXT
-REPQ "select d.docdate, d.docno, d.amount from documents d join counterparties c on c.id = d.contrid where c.name = :Contr order by d.docdate, d.docno"
-HEAD SHOWING On
-CAP DOCDATE "Дата" -CAP DOCNO "Номер" -CAP AMOUNT "Сумма"
-TOTAL AMOUNT Sum
-REPBUILD
-REPOPEN
$k$),
    (3, 2, 'Реестр документов', $k$// Все документы с контрагентами, суммами и итогом.
-REPFORMAT HTML
-REPQ "select d.docdate, d.docno, c.name as contr, d.amount from documents d left join counterparties c on c.id = d.contrid order by d.docdate, d.docno"
-NULL CONTR ""
-HEAD SHOWING On
-CAP DOCDATE "Дата" -CAP DOCNO "Номер" -CAP CONTR "Контрагент" -CAP AMOUNT "Сумма"
-TOTAL AMOUNT Sum -TAIL SHOWING On
-REPBUILD
-REPOPEN
$k$);

create function отчет_к(x integer, baseid integer, spbaseid integer)
returns setof report_objects
language sql stable
as $$
    select o.* from report_objects o where $3 is null or o.folderid = $3 order by o.id
$$;

create view reports_v as select r.id, r.objectid as baseid, r.name, r.keytext from reports r;

create function фп_отчеты(x integer, baseid integer, a integer, b integer, c integer)
returns setof reports_v
language sql stable
as $$
    select r.* from reports_v r where r.baseid = $2 order by r.id
$$;

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('отчет_к', 'Объекты отчётов', 'отчет_к', 'ReportObjectsList', 'ID', '', '', '', '', ''),
    ('фп_отчеты', 'Отчёты', 'фп_отчеты', 'ReportsList', 'ID', '', '', '', '', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, displaywidth,
                           visible, search, required, displayformat, paramname, tag) values
    ('отчет_к', 'ID', 0, 'Код', 'Код', '', 6, false, false, true, '', '', 0),
    ('отчет_к', 'FOLDERID', 1, 'Папка', 'Папка', '', 6, false, false, false, '', '', 0),
    ('отчет_к', 'NAME', 2, 'Объект отчёта', 'Объект отчёта', '', 30, true, false, false, '', '', 0),
    ('фп_отчеты', 'ID', 0, 'Код', 'Код', '', 6, false, false, true, '', '', 0),
    ('фп_отчеты', 'BASEID', 1, 'Объект', 'Объект', '', 6, false, false, false, '', '', 0),
    ('фп_отчеты', 'NAME', 2, 'Отчёт', 'Отчёт', '', 40, true, false, false, '', '', 0),
    ('фп_отчеты', 'KEYTEXT', 3, 'Сценарий', 'Сценарий', 'Ключевой текст отчёта', 60, false, false, false, '', '', 0);

-- The scenario "Отчёт" of the folder "Контрагенты" (image 54: under "Печать"): the report module
-- "Отчёты" lists the folder's report objects (its tag is the folder), the first step shows and
-- chooses one, the second step shows its reports (the step's "FormShow" gives the reports' list the
-- chosen object), and the end runs the chosen report's key text with "Vorn" when "Далее" left the
-- last step (not after "Выход"); the reports' REPOPEN hands the file made to the desktop. Included by the folder's panel after its "ObjDM".
insert into setup_scripts (rootid, script) values
    ('Контрагенты.Отчёт', $s$.Отчёт:TWiz
Caption = 'Отчёт'
ImageIndex = 54
ClientModule = ObjDM
object WizFinal: TY
  BeforeIt = Построить
end
object Отчёты: TWizReportDM
  Tag = 2
end
object ОбъектОтчёта: TWizReportForm
  WizCaption = 'Объект отчёта'
  object FormShow: TY
    BeforeIt = ПоказатьОбъекты
  end
  object СеткаОбъектов: TKIVDBGrid
    Align = alClient
    DataSource = Отчёты.ObjDS
  end
end
object ВыборОтчёта: TWizReportForm
  WizCaption = 'Выбор отчёта'
  object FormShow: TY
    BeforeIt = ПоказатьОтчёты
  end
  object СеткаОтчётов: TKIVDBGrid
    Align = alClient
    DataSource = Отчёты.RepDS
  end
end
:
function TОтчёт.ПоказатьОбъекты(Sender, Args: TObject; Res: Integer): Integer;
begin
  Отчёты.ObjTable.Open;
  Result := 0
end;
function TОтчёт.ПоказатьОтчёты(Sender, Args: TObject; Res: Integer): Integer;
begin
  Отчёты.ObjTable.Open;
  Отчёты.RepTable.Close;
  Отчёты.RepTable.SetParam('BASEID', Отчёты.ObjTable.FieldByName('ID').AsInteger, False);
  Отчёты.RepTable.Open;
  Result := 0
end;
function TОтчёт.Построить(Sender, Args: TObject; Res: Integer): Integer;
begin
  // Only "Далее" on the last step builds. The step keeps that result into the next run.
  if ВыборОтчёта.ModalResult = mrOk then
    SetGlobal('отчёт_построен', Vorn(Отчёты.RepTable.FieldByName('KEYTEXT').AsString), nil);
  ВыборОтчёта.ModalResult := mrNone;
  Result := 0
end;
:
$s$);

-- The same scenario for the folder "Документы", included by the documents' panel: its report
-- module's tag is that folder, so its report objects and reports are the documents' own. The text
-- is the counterparties' one under its own name, tag and note.
insert into setup_scripts (rootid, script)
select 'Документы.Отчёт',
       replace(replace(replace(replace(script,
           '.Отчёт:TWiz', '.ОтчётДокументов:TWiz'),
           'TОтчёт.', 'TОтчётДокументов.'),
           'Tag = 2', 'Tag = 3'),
           'отчёт_построен', 'отчёт_документов_построен')
from setup_scripts where rootid = 'Контрагенты.Отчёт';
