-- Access rights: per node of the tree (or an element of a node's form), per user and per
-- operation, granted or denied, optionally for the node's descendants too.
--
-- Only the owner of the database (the privileged login) may read or change rights: the lists
-- answer no rows to any other login and the statements refuse it with a message. The program
-- keeps no privilege test of its own here, so the server is where it is decided. The functions
-- run with their owner's rights (so another login reaches them at all) and ask the login, which
-- SET ROLE does not change. The demo's users share the owner's login, so the program user the
-- session's user check named (see xp_user below) must also be one who sets up access: else a
-- user could lift her own denials in the rights window.

-- The program users who set up access: the operator and ADM.
create table access_admins (
    userid integer primary key references app_users
);
insert into access_admins values (1), (3);

create function доступ_разрешён() returns boolean
language sql stable
as $$
    select exists (select from pg_database d
                    where d.datname = current_database()
                      and pg_get_userbyid(d.datdba) = session_user)
       and (nullif(current_setting('kiv.program_user', true), '') is null
            or exists (select from access_admins a
                        where a.userid
                              = nullif(current_setting('kiv.program_user', true), '')::integer))
$$;

create function доступ_проверить() returns void
language plpgsql stable
as $$
begin
    if not доступ_разрешён() then
        raise exception 'Недостаточно прав для настройки доступа' using errcode = '42501';
    end if;
end $$;

-- The form element a list is asked for: 0 (and NULL, and the object window's -1) is the node.
create function доступ_элемент(formid integer) returns integer
language sql immutable
as $$
    select case when $1 is null or $1 = -1 then 0 else $1 end
$$;

-- The elements of a node's form (types above -301000 and at most -300000).
-- CONTROLCODE and CONTEXT name the control a session's access records are for: its access code
-- and the caption of the container it lies in (or, with code 0, the control's own caption).
-- GRANTEDONLY: "Изменение" of the element is denied to every user it is not granted to.
create table access_elements (
    id          integer primary key check (id > -301000 and id <= -300000 and id <> -300000),
    parentid    integer not null references tree_nodes,
    name        varchar(100) not null,
    typeid      integer not null check (typeid > -301000 and typeid <= -300000),
    controlcode integer not null default 0,
    context     varchar(100) not null default '',
    grantedonly boolean not null default false
);

-- The scenarios offered only with an element whose change must be granted (the flow
-- administrator's card with its "Переход"): a scenario's action is checked by its caption with
-- the view code, which follows the element's "Изменение".
create table access_element_scenarios (
    elementid integer not null references access_elements,
    caption   varchar(100) not null,
    primary key (elementid, caption)
);

-- The documents' card ("Элемент") shows the table's current row: it is an element of its own, so
-- that a user denied the table can be denied the card (the records name grids by caption).
insert into access_elements (id, parentid, name, typeid, controlcode, context) values
    (-300501, 3, 'Форма: таблица документов', -300500, -300200, 'Документы'),
    (-300502, 3, 'Форма: кнопка печати', -300500, 0, ''),
    (-300503, 3, 'Форма: карточка документа', -300500, -300200, 'Элемент');

-- Operations; -311001 and -311002 are the two whose setting may reach the descendants.
create table access_operations (
    typeid integer primary key,
    name   varchar(100) not null
);

insert into access_operations (typeid, name) values
    (-311001, 'Видимость узла'),
    (-311002, 'Доступность узла'),
    (-311010, 'Просмотр'),
    (-311020, 'Изменение');

-- A user's own setting of an operation on a node (FORMID 0) or on an element of its form.
create table access_rights (
    nodeid  integer not null references tree_nodes,
    formid  integer not null default 0,
    userid  integer not null references app_users,
    typeid  integer not null references access_operations,
    granted boolean not null default false,
    denied  boolean not null default false,
    child   boolean not null default false,
    primary key (nodeid, formid, userid, typeid),
    check (not (granted and denied))
);

insert into access_rights (nodeid, formid, userid, typeid, granted, denied, child) values
    (-1, 0, 2, -311010, true, false, true),
    (2, 0, 2, -311020, false, true, false),
    (6, 0, 2, -311001, false, true, false),
    (5, 0, 2, -311002, false, true, false),
    (3, -300501, 2, -311020, false, true, false),
    (3, -300503, 2, -311020, false, true, false);

create view access_tree as
select t.id, t.parentid, t.name, t.imageindex, t.selectedindex, t.stateindex,
       t.count + (select count(*) from access_elements e where e.parentid = t.id)::integer as count,
       t.textstyle, case when t.id = -300000 then -300000 else 0 end as typeid,
       0 as baseid
  from tree_items t
union all
select e.id, e.parentid, e.name, 5, 5, -1, 0, 0, e.typeid, 0
  from access_elements e;

create function дерево_корни_доступ(root integer)
returns setof access_tree
language sql stable security definer set search_path = public, pg_temp
as $$
    select t.* from access_tree t where t.parentid is null and доступ_разрешён()
$$;

-- A node's children, with the elements of its form after them.
create function дерево_потомки_дост(ident integer)
returns setof access_tree
language sql stable security definer set search_path = public, pg_temp
as $$
    select t.* from access_tree t
      left join tree_nodes n on n.id = t.id
     where t.parentid = $1 and доступ_разрешён()
     order by (n.id is null), n.sortorder, abs(t.id)
$$;

-- ID is the node asked for, so that the operations list under a user row gets it as well.
create function доступ_пользователи(p_id integer, p_filter text, p_ord text)
returns table (id integer, uid integer, uidt integer, name varchar, fullname varchar)
language sql stable security definer set search_path = public, pg_temp
as $$
    select $1, u.id, u.id, u.name, u.fullname from app_users u
     where доступ_разрешён() order by u.name
$$;

-- The node and its ancestors, nearest first.
create function доступ_путь(ident integer)
returns table (id integer, depth integer)
language sql stable
as $$
    with recursive up (id, parentid, depth) as (
        select n.id, n.parentid, 0 from tree_nodes n where n.id = $1
        union all
        select n.id, n.parentid, up.depth + 1 from tree_nodes n join up on n.id = up.parentid
         where up.depth < 1000
    )
    select up.id, up.depth from up
$$;

-- The operations of a user on a node (TRID) or on an element of its form (FORMID; 0, -1 and
-- NULL mean the node itself): the own setting and the one inherited from the nearest ancestor
-- whose setting reaches its descendants.
create function доступ_операции_н(p_trid integer, p_uid integer, p_formid integer, p_filter text,
                                  p_mode integer default 0)
returns table (parentid integer, uid integer, formid integer, typeid integer, name varchar,
               granted boolean, denied boolean, child boolean, inherited varchar)
language sql stable security definer set search_path = public, pg_temp
as $$
    select $1, $2, доступ_элемент($3), o.typeid, o.name,
           coalesce(r.granted, false), coalesce(r.denied, false), coalesce(r.child, false),
           (select case when a.granted then 'Разрешено' else 'Запрещено' end
              from доступ_путь($1) p
              join access_rights a on a.nodeid = p.id and a.formid = 0
             where a.userid = $2 and a.typeid = o.typeid and p.depth > 0 and a.child
               and (a.granted or a.denied)
             order by p.depth limit 1)::varchar
      from access_operations o
      left join access_rights r on r.nodeid = $1 and r.formid = доступ_элемент($3)
                               and r.userid = $2 and r.typeid = o.typeid
     where доступ_разрешён() and $1 is not null and $2 is not null
     order by o.typeid desc
$$;

-- Where the setting of an operation on a node comes from: the own settings of every user on the
-- node (or its form's element) and on its ancestors when they reach the descendants.
create function доступ_операция_н(p_parentid integer, p_typeid integer, p_formid integer,
                                  p_filter text, p_ord text)
returns table (parentid integer, typeid integer, sender integer, name varchar, nodename varchar,
               granted boolean, denied boolean, child boolean)
language sql stable security definer set search_path = public, pg_temp
as $$
    select $1, a.typeid, a.userid, u.name, n.name, a.granted, a.denied, a.child
      from доступ_путь($1) p
      join access_rights a on a.nodeid = p.id
      join app_users u on u.id = a.userid
      join tree_nodes n on n.id = a.nodeid
     where доступ_разрешён() and a.typeid = $2 and (a.granted or a.denied)
       and ((p.depth = 0 and a.formid = доступ_элемент($3))
            or (p.depth > 0 and a.formid = 0 and a.child))
     order by p.depth, u.name
$$;

create function доступ_операция(p_parentid integer, p_typeid integer, p_filter text, p_ord text)
returns table (parentid integer, typeid integer, sender integer, name varchar, nodename varchar,
               granted boolean, denied boolean, child boolean)
language sql stable security definer set search_path = public, pg_temp
as $$
    select * from доступ_операция_н($1, $2, 0, $3, $4)
$$;

-- Stores a user's own setting; both flags false forget it (the inherited setting applies).
create function доступ_изм(p_parentid integer, p_uid integer, p_typeid integer,
                           p_formid integer, p_granted boolean, p_denied boolean,
                           p_child boolean)
returns integer
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
    perform доступ_проверить();
    if coalesce(p_granted, false) and coalesce(p_denied, false) then
        raise exception 'Операция не может быть одновременно разрешена и запрещена'
            using errcode = '23514';
    end if;
    if not coalesce(p_granted, false) and not coalesce(p_denied, false) then
        delete from access_rights
         where nodeid = p_parentid and formid = доступ_элемент(p_formid)
           and userid = p_uid and typeid = p_typeid;
        return p_typeid;
    end if;
    insert into access_rights as a (nodeid, formid, userid, typeid, granted, denied, child)
    values (p_parentid, доступ_элемент(p_formid), p_uid, p_typeid, p_granted,
            p_denied, coalesce(p_child, false))
    on conflict (nodeid, formid, userid, typeid) do update
       set granted = excluded.granted, denied = excluded.denied, child = excluded.child;
    return p_typeid;
end $$;

create function доступ_уд(p_parentid integer, p_uid integer, p_typeid integer, p_formid integer)
returns integer
language sql security definer set search_path = public, pg_temp
as $$
    select доступ_изм(p_parentid, p_uid, p_typeid, p_formid, false, false, false)
$$;

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('дерево_корни_доступ', 'Корни дерева доступа', 'дерево_корни_доступ', 'AccessTreeRootsList',
     'ID', '', '', '', '', ''),
    ('дерево_потомки_дост', 'Потомки узла дерева доступа', 'дерево_потомки_дост',
     'AccessTreeChildrenList', 'ID', '', '', '', '', ''),
    ('доступ_пользователи', 'Пользователи', 'доступ_пользователи', 'AccessUsersList', 'UID', '',
     '', '', '', ''),
    ('доступ_операции_н', 'Операции', 'доступ_операции_н', 'AccessOperationsList', 'TYPEID', '',
     'EXEC доступ_изм :PARENTID, :UID, :TYPEID, :FORMID, :GRANTED, :DENIED, :CHILD',
     'EXEC доступ_изм :PARENTID, :UID, :TYPEID, :FORMID, :GRANTED, :DENIED, :CHILD',
     'EXEC доступ_уд :OLD_PARENTID, :OLD_UID, :OLD_TYPEID, :OLD_FORMID', ''),
    ('доступ_операция_н', 'Права установлены для', 'доступ_операция_н', 'AccessSourcesList',
     'PARENTID;TYPEID;SENDER', '', '', '', '', ''),
    ('доступ_операция', 'Права установлены для', 'доступ_операция', 'AccessNodeSourcesList',
     'PARENTID;TYPEID;SENDER', '', '', '', '', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search)
select l.rootid, c.fieldname, c.fieldindex, c.name, c.name, c.width, c.visible, c.search
  from (values ('дерево_корни_доступ'), ('дерево_потомки_дост')) as l (rootid)
 cross join (values
    ('ID', 0, 'Код узла', 6, false, false),
    ('PARENTID', 1, 'Код родителя', 6, false, false),
    ('NAME', 2, 'Наименование', 30, true, true),
    ('IMAGEINDEX', 3, 'Значок', 4, false, false),
    ('SELECTEDINDEX', 4, 'Значок выбранного', 4, false, false),
    ('STATEINDEX', 5, 'Значок состояния', 4, false, false),
    ('COUNT', 6, 'Потомков', 4, false, false),
    ('TEXTSTYLE', 7, 'Стиль', 4, false, false),
    ('TYPEID', 8, 'Тип узла', 8, false, false),
    ('BASEID', 9, 'Основа', 6, false, false)) as c (fieldname, fieldindex, name, width, visible, search);

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search) values
    ('доступ_пользователи', 'ID', 4, 'Узел', 'Узел', 6, false, false),
    ('доступ_пользователи', 'UID', 0, 'Код', 'Код', 6, false, false),
    ('доступ_пользователи', 'UIDT', 1, 'Код типа', 'Код типа', 6, false, false),
    ('доступ_пользователи', 'NAME', 2, 'Пользователь', 'Пользователь', 20, true, true),
    ('доступ_пользователи', 'FULLNAME', 3, 'Полное имя', 'Полное имя', 30, true, true),

    ('доступ_операции_н', 'PARENTID', 0, 'Узел', 'Узел', 6, false, false),
    ('доступ_операции_н', 'UID', 1, 'Пользователь', 'Пользователь', 6, false, false),
    ('доступ_операции_н', 'FORMID', 2, 'Элемент формы', 'Элемент формы', 6, false, false),
    ('доступ_операции_н', 'TYPEID', 3, 'Код операции', 'Код операции', 8, false, false),
    ('доступ_операции_н', 'NAME', 4, 'Операция', 'Операция', 24, true, true),
    ('доступ_операции_н', 'GRANTED', 5, 'Разрешено', 'Разрешено', 6, true, false),
    ('доступ_операции_н', 'DENIED', 6, 'Запрещено', 'Запрещено', 6, true, false),
    ('доступ_операции_н', 'CHILD', 7, 'Потомкам', 'Потомкам', 6, true, false),
    ('доступ_операции_н', 'INHERITED', 8, 'Унаследовано', 'Унаследовано', 12, true, false);

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search)
select l.rootid, c.fieldname, c.fieldindex, c.name, c.name, c.width, c.visible, false
  from (values ('доступ_операция_н'), ('доступ_операция')) as l (rootid)
 cross join (values
    ('PARENTID', 0, 'Узел', 6, false),
    ('TYPEID', 1, 'Код операции', 8, false),
    ('SENDER', 2, 'Код пользователя', 6, false),
    ('NAME', 3, 'Пользователь', 20, true),
    ('NODENAME', 4, 'Установлено на', 24, true),
    ('GRANTED', 5, 'Разрешено', 6, true),
    ('DENIED', 6, 'Запрещено', 6, true),
    ('CHILD', 7, 'Потомкам', 6, true)) as c (fieldname, fieldindex, name, width, visible);

-- The flags read "Да" and "Нет".
update setup_listfld set displayformat = 'Да;Нет'
 where rootid in ('доступ_операции_н', 'доступ_операция_н', 'доступ_операция')
   and fieldname in ('GRANTED', 'DENIED', 'CHILD');

-- How the rights act on a session. The demo's users share one database login, so the user check
-- names the program user of the session (the setting "kiv.program_user", kept for the session);
-- a session without one (tests, tools) is restricted by nothing. Whoever may send SQL text as the
-- login could set it too: the login owns every demo object anyway.

-- The user check: exactly one row, the user's identifier or 0. Passwords are kept as
-- sha256(salt || password as UTF-8), never as they are.
create function xp_user(uname text, upass text, id integer, licname text)
returns table (userid integer)
language plpgsql volatile
as $$
declare
    found_id integer;
begin
    select u.id into found_id from app_users u
     where u.name = xp_user.uname
       and u.pass_hash = sha256(u.salt || convert_to(xp_user.upass, 'UTF8'));
    -- A refused attempt leaves the session's user as it was.
    if found_id is not null then
        perform set_config('kiv.program_user', found_id::text, false);
    end if;
    return query select coalesce(found_id, 0);
end $$;

create function доступ_пользователь_сеанса() returns integer
language sql stable
as $$
    select nullif(current_setting('kiv.program_user', true), '')::integer
$$;

-- The user's setting of an operation on a node: the own one, else the nearest ancestor's that
-- reaches its descendants; true granted, false denied, NULL none.
create function доступ_настройка(p_user integer, p_node integer, p_type integer)
returns boolean
language sql stable
as $$
    select a.granted
      from доступ_путь(p_node) p
      join access_rights a on a.nodeid = p.id and a.formid = 0
     where a.userid = p_user and a.typeid = p_type and (a.granted or a.denied)
       and (p.depth = 0 or a.child)
     order by p.depth limit 1
$$;

-- Denied for the session's user (never without one).
create function доступ_запрещено(p_node integer, p_type integer)
returns boolean
language sql stable
as $$
    select coalesce(not доступ_настройка(доступ_пользователь_сеанса(), p_node, p_type), false)
$$;

-- Hidden: "Видимость узла" denied on the node or on one of its ancestors.
create function доступ_скрыт(p_node integer)
returns boolean
language sql stable
as $$
    select доступ_пользователь_сеанса() is not null
       and exists (select from доступ_путь(p_node) p where доступ_запрещено(p.id, -311001))
$$;

-- A tree row as the session's user sees it: COUNT counts the children the user sees, and
-- "Изменение" denied takes away its DA, EA and IA. In PL/pgSQL, so that its statements are planned
-- once per session, and called from FROM, once per row: "(доступ_строка(t)).*" ran it per column.
create function доступ_строка(t tree_items)
returns tree_items
language plpgsql stable
as $$
declare
    denied boolean := доступ_запрещено(t.id, -311020);
begin
    if доступ_пользователь_сеанса() is not null then
        t.count := (select count(*) from tree_nodes c
                     where c.parentid = t.id and not доступ_запрещено(c.id, -311001));
    end if;
    t.da := t.da and not denied;
    t.ea := t.ea and not denied;
    t.ia := t.ia and not denied;
    return t;
end $$;

-- The navigation tree's roots and a node's children, ordered by SORTORDER, as the session's user
-- sees them.
create function дерево_корни(root integer)
returns setof tree_items
language sql stable
as $$
    select s.* from tree_items t cross join lateral доступ_строка(t) s
     where t.parentid is null and not доступ_запрещено(t.id, -311001)
$$;

create function дерево_потомки(ident integer)
returns setof tree_items
language sql stable
as $$
    select s.* from tree_items t join tree_nodes n on n.id = t.id
           cross join lateral доступ_строка(t) s
     where t.parentid = $1 and not доступ_запрещено(t.id, -311001)
     order by n.sortorder, n.id
$$;

-- From the root down to IDENT; ROOT, when it lies on that path, is where the path starts. A hidden
-- node has no path: the tree cannot be led to it.
create function дерево_путь(root integer, ident integer)
returns setof tree_items
language sql stable
as $$
    with recursive up (id, parentid, depth) as (
        select n.id, n.parentid, 0 from tree_nodes n where n.id = $2 and not доступ_скрыт($2)
        union all
        select n.id, n.parentid, up.depth + 1 from tree_nodes n join up on n.id = up.parentid
         where up.depth < 1000
    )
    select s.* from up join tree_items t on t.id = up.id cross join lateral доступ_строка(t) s
     where up.depth <= coalesce((select r.depth from up r where r.id = $1), up.depth)
     order by up.depth desc
$$;

-- The element IDENT (none when hidden; refused with a message when "Доступность узла" is denied);
-- or, with TOP, the first (0), next (1) or previous (-1) node after IDENT in the tree's order whose
-- row matches FILTER, leaving out the nodes the session's user may not see or open.
create function дерево_элемент(ident integer, filter text, top integer, id integer)
returns setof tree_items
language plpgsql stable
as $$
declare
    node_name varchar;
begin
    if top is null then
        if доступ_скрыт(ident) then
            return;
        end if;
        if доступ_запрещено(ident, -311002) then
            select n.name into node_name from tree_nodes n where n.id = ident;
            raise exception 'Недостаточно прав: узел «%» недоступен', node_name
                using errcode = '42501';
        end if;
        return query select s.* from tree_items t cross join lateral доступ_строка(t) s
                      where t.id = ident;
        return;
    end if;
    return query execute format(
        'with recursive ordered (id, path) as ('
        '    select n.id, array[n.sortorder, n.id] from tree_nodes n where n.parentid is null'
        '    union all'
        '    select c.id, o.path || array[c.sortorder, c.id]'
        '      from tree_nodes c join ordered o on c.parentid = o.id'
        '     where cardinality(o.path) <= 2000)'
        ' select s.* from (select t from tree_items t join ordered o using (id)'
        '  where %s %s and not доступ_скрыт(t.id) and not доступ_запрещено(t.id, -311002)'
        '  order by o.path %s limit 1) f cross join lateral доступ_строка(f.t) s',
        case when btrim(coalesce(filter, '')) = '' then 'true' else '(' || filter || ')' end,
        case when top = 0 then ''
             when top > 0 then 'and o.path > (select p.path from ordered p where p.id = $1)'
             else 'and o.path < (select p.path from ordered p where p.id = $1)' end,
        case when top < 0 then 'desc' else '' end)
    using ident;
end $$;

-- The lists' rows change only for a user to whom no node showing the list denies "Изменение":
-- the statements cannot tell which node they were run from, so the list's most restricted node
-- decides. The table's trigger holds for every statement, a script's included.
create function доступ_изменение_запретить(p_list varchar)
returns void
language plpgsql stable
as $$
declare
    node_name varchar;
begin
    select n.name into node_name from tree_nodes n
     where n.objlistid = p_list and доступ_запрещено(n.id, -311020)
     order by n.id limit 1;
    if node_name is not null then
        raise exception 'Недостаточно прав для изменения: «%»', node_name
            using errcode = '42501';
    end if;
end $$;

create function доступ_изменение_проверить()
returns trigger
language plpgsql
as $$
begin
    perform доступ_изменение_запретить(tg_argv[0]);
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger доступ_изменение before insert or update or delete on units
    for each row execute function доступ_изменение_проверить('единицы');
create trigger доступ_изменение before insert or update or delete on counterparties
    for each row execute function доступ_изменение_проверить('контрагенты');
create trigger доступ_изменение before insert or update or delete on documents
    for each row execute function доступ_изменение_проверить('документы');
create trigger доступ_изменение before insert or update or delete on jobs
    for each row execute function доступ_изменение_проверить('задания');

-- The session user's access records for the program's registry: one per operation of a form
-- element the user has a setting for (own, else the node's), and the denials of "Изменение" on
-- the list nodes, named by the node's name for the list grids captioned by it. "Просмотр" is the
-- grid's view code, "Изменение" its edit and delete codes. An element whose "Изменение" must be
-- granted is denied without a setting. Denials come first.
create function доступ_записи()
returns table (formid integer, kind integer, allowed boolean, id integer, parentid integer,
               controlcode integer, text varchar)
language sql stable security definer set search_path = public, pg_temp
as $$
    with codes (typeid, kind) as (
        values (-311010, -9997521), (-311020, -9997526), (-311020, -9997527)
    ), settings (allowed, controlcode, text, kind, ord) as (
        select coalesce(case when a.granted or a.denied then a.granted end,
                        доступ_настройка(u.uid, e.parentid, c.typeid),
                        case when e.grantedonly and c.typeid = -311020 then false end),
               e.controlcode, e.context, c.kind, e.id
          from access_elements e
         cross join codes c
         cross join (select доступ_пользователь_сеанса() as uid) u
          left join access_rights a on a.nodeid = e.parentid and a.formid = e.id
                                   and a.userid = u.uid and a.typeid = c.typeid
         where u.uid is not null and e.context <> ''
           and (e.controlcode <> 0 or (e.grantedonly and c.typeid = -311020))
        union all
        select coalesce(case when a.granted or a.denied then a.granted end,
                        доступ_настройка(u.uid, e.parentid, -311020), false),
               0, sc.caption, -9997521, e.id
          from access_element_scenarios sc
          join access_elements e on e.id = sc.elementid
         cross join (select доступ_пользователь_сеанса() as uid) u
          left join access_rights a on a.nodeid = e.parentid and a.formid = e.id
                                   and a.userid = u.uid and a.typeid = -311020
         where u.uid is not null and e.grantedonly
        union all
        select false, -300200, n.name, c.kind, n.id
          from tree_nodes n
          join codes c on c.typeid = -311020
         where n.objlistid <> '' and доступ_запрещено(n.id, -311020)
    )
    select 0, s.kind, s.allowed,
           (row_number() over (order by s.allowed, s.ord, s.kind))::integer, 0,
           s.controlcode, s.text::varchar
      from settings s
     where s.allowed is not null
     order by s.allowed, s.ord, s.kind
$$;

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('доступ_записи', 'Права сеанса', 'доступ_записи', 'SessionAccessList', 'ID', '', '', '', '',
     '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search) values
    ('доступ_записи', 'FORMID', 0, 'Форма', 'Форма', 8, true, false),
    ('доступ_записи', 'KIND', 1, 'Действие', 'Действие', 8, true, false),
    ('доступ_записи', 'ALLOWED', 2, 'Разрешено', 'Разрешено', 6, true, false),
    ('доступ_записи', 'ID', 3, 'Код', 'Код', 6, true, false),
    ('доступ_записи', 'PARENTID', 4, 'Код родителя', 'Код родителя', 6, true, false),
    ('доступ_записи', 'CONTROLCODE', 5, 'Код элемента', 'Код элемента', 8, true, false),
    ('доступ_записи', 'TEXT', 6, 'Текст', 'Текст', 30, true, true);
