-- The document flow: a document type "Входящее письмо" whose documents pass the states
-- "Регистрация" -> "На исполнении" -> "Исполнено". Each state of a document holds the
-- resolutions of its senders and the recipients of the jobs they give; moving on from a state
-- whose NOTIFYMAIL is "T" writes notice letters into "письмо" for the recipients of the state
-- entered. The flags the program compares with "T" are one-letter texts.

create table flow_doctypes (
    id   integer primary key,
    name varchar(60) not null
);

create table flow_statetypes (
    id         integer primary key,
    doctypeid  integer not null references flow_doctypes,
    sortorder  integer not null,
    name       varchar(60) not null,
    selreceiv  boolean not null default false,
    gotoadmin  boolean not null default false,
    notifymail boolean not null default false,
    days       integer not null default 0
);

-- Resolution types of a state; NEXTSTATE is the state type a resolution leads to (0: none). The
-- first type of a state (the lowest id) is a resolution's own type: nothing chosen yet.
create table flow_eventtypes (
    id          integer primary key,
    statetypeid integer not null references flow_statetypes,
    name        varchar(60) not null,
    nextstate   integer not null default 0
);

create table flow_registers (
    id   integer primary key,
    name varchar(60) not null
);

-- BASEID: the document an attachment belongs to; NEXTSTATE: the state the document waits for.
create table flow_documents (
    id        integer primary key,
    doctypeid integer not null references flow_doctypes,
    rootid    varchar(20) not null,
    docdate   date not null,
    name      varchar(100) not null,
    nextstate integer,
    baseid    integer references flow_documents,
    regid     integer references flow_registers,
    rowver    integer not null default 1
);

create trigger версия before update on flow_documents
    for each row execute function следующая_версия();

create sequence flow_states_seq start 200;

create table flow_states (
    id      integer primary key default nextval('flow_states_seq'),
    baseid  integer not null references flow_documents,
    typeid  integer not null references flow_statetypes,
    created timestamp not null default localtimestamp(0)
);

-- The people of the flow: e-mail and names (surname, first name, patronymic).
create table flow_people (
    userid integer primary key references app_users,
    email  varchar(100) not null default '',
    name1  varchar(40) not null,
    name2  varchar(40) not null,
    name3  varchar(40) not null
);

-- A sender's resolution in a state: its own type (EVTID), the type chosen (ETYPEID) and when.
create table flow_events (
    stateid integer not null references flow_states on delete cascade,
    sender  integer not null references app_users,
    evtid   integer not null references flow_eventtypes,
    etypeid integer not null references flow_eventtypes,
    adate   date,
    rowver  integer not null default 1,
    primary key (stateid, sender, evtid)
);

create trigger версия before update on flow_events
    for each row execute function следующая_версия();

create sequence flow_recipients_seq start 100;

-- The jobs given in a state: to whom (USERID), which job (TYPEID, a resolution type of the next
-- state) and the state it is for (NEWSTATE).
create table flow_recipients (
    id       integer primary key default nextval('flow_recipients_seq'),
    stateid  integer not null references flow_states on delete cascade,
    sender   integer not null references app_users,
    typeid   integer not null references flow_eventtypes,
    userid   integer not null references flow_people,
    newstate integer not null references flow_statetypes,
    rowver   integer not null default 1
);

create trigger версия before update on flow_recipients
    for each row execute function следующая_версия();

-- Who gets a job by default ("Добавить получателей по умолчанию").
create table flow_default_recipients (
    statetypeid integer not null references flow_statetypes,
    typeid      integer not null references flow_eventtypes,
    userid      integer not null references flow_people,
    newstate    integer not null references flow_statetypes,
    primary key (statetypeid, typeid, userid)
);

create table flow_links (
    docid integer not null references flow_documents,
    indoc integer not null references flow_documents,
    primary key (docid, indoc)
);

create table flow_deadlines (
    baseid      integer not null references flow_documents,
    statetypeid integer not null references flow_statetypes,
    enddate     date not null,
    primary key (baseid, statetypeid)
);

create table flow_views (
    docid    integer primary key references flow_documents,
    viewflag boolean not null default false
);

-- Each user's own mark of having read a document (the session's program user); a document whose
-- VIEWFLAG is false is unread for every user without one.
create table flow_user_views (
    docid  integer not null references flow_documents on delete cascade,
    userid integer not null references app_users,
    primary key (docid, userid)
);

create table flow_files (
    id       integer primary key,
    docid    integer not null references flow_documents,
    doctypeid integer not null references flow_doctypes,
    filename varchar(100) not null
);

-- The documents of a document type by id; -508205 is the notice template (IMAGE: a zlib stream).
create table flow_templates (
    doctypeid integer not null references flow_doctypes,
    id        integer not null,
    image     bytea not null,
    primary key (doctypeid, id)
);

create sequence flow_letters_seq;

-- The letters the server delivers.
create table flow_letters (
    id         integer primary key default nextval('flow_letters_seq'),
    recipient  varchar(100) not null,
    lettertext text not null,
    created    timestamp not null default localtimestamp(0),
    rowver     integer not null default 1
);

create trigger версия before update on flow_letters
    for each row execute function следующая_версия();

insert into flow_doctypes (id, name) values (1, 'Входящее письмо');

insert into flow_statetypes (id, doctypeid, sortorder, name, selreceiv, gotoadmin, notifymail, days) values
    (11, 1, 1, 'Регистрация', true, false, true, 1),
    (12, 1, 2, 'На исполнении', true, true, false, 10),
    (13, 1, 3, 'Исполнено', false, false, false, 0);

insert into flow_eventtypes (id, statetypeid, name, nextstate) values
    (100, 11, 'Без резолюции', 0),
    (101, 11, 'Направить на исполнение', 12),
    (102, 11, 'Принять к сведению', 0),
    (103, 11, 'Исполнить и доложить', 12),
    (200, 12, 'Без отметки', 0),
    (201, 12, 'Исполнить поручение', 13),
    (202, 12, 'Ознакомиться', 0),
    (300, 13, 'Без отметки', 0);

insert into flow_registers (id, name) values (1, 'Входящие'), (2, 'Претензии');

insert into flow_documents (id, doctypeid, rootid, docdate, name, nextstate, baseid, regid) values
    (1, 1, 'ВХ-1', current_date - 3, 'Запрос о поставке', 12, null, 1),
    (2, 1, 'ВХ-2', current_date - 10, 'Претензия по качеству', 13, null, 2),
    (3, 1, 'ВХ-3', current_date - 2, 'Спецификация к запросу', null, 1, 1);

-- State ids lie apart from document ids: the card looks a state up by its document's id first.
insert into flow_states (id, baseid, typeid, created) values
    (101, 1, 11, current_date - 3 + time '09:30'),
    (102, 2, 11, current_date - 10 + time '09:30'),
    (103, 2, 12, current_date - 9 + time '09:30'),
    (104, 3, 11, current_date - 2 + time '09:30');

insert into flow_people (userid, email, name1, name2, name3) values
    (1, 'operator@example.test', 'Операторов', 'Олег', 'Иванович'),
    (2, 'petrova@example.test', 'Петрова', 'Ирина', 'Сергеевна'),
    (3, '', 'Админов', 'Сергей', 'Петрович');

insert into flow_events (stateid, sender, evtid, etypeid, adate) values
    (101, 1, 100, 100, null),
    (102, 1, 100, 101, current_date - 9),
    (103, 1, 200, 200, null),
    (104, 1, 100, 100, null);

-- Leaving document 1's registration for "На исполнении" writes letters to Петрова and the
-- operator; ADM has no e-mail, and Петрова's second job is for another state.
insert into flow_recipients (id, stateid, sender, typeid, userid, newstate) values
    (1, 101, 1, 201, 2, 12),
    (2, 101, 1, 202, 1, 12),
    (3, 101, 1, 202, 3, 12),
    (4, 101, 1, 202, 2, 13),
    (5, 103, 1, 201, 2, 13);

insert into flow_default_recipients (statetypeid, typeid, userid, newstate) values
    (11, 201, 2, 12),
    (11, 202, 1, 12),
    (12, 300, 1, 13);

insert into flow_links (docid, indoc) values (1, 2);

insert into flow_deadlines (baseid, statetypeid, enddate) values
    (1, 11, current_date - 2),
    (1, 12, current_date + 8);

-- Document 1 is unread; document 2 has no row and counts as read.
insert into flow_views (docid, viewflag) values (1, false), (3, true);

insert into flow_files (id, docid, doctypeid, filename) values (1, 1, 1, 'запрос.pdf');

insert into flow_templates (doctypeid, id, image) values
    (1, -508205, '\x789c6d903d4e03410c85fb9cc22c0d1430820a21674a44c71906b2d12225220a4341b3ca4f018822025150c305a288e1276c265778be11de8c1484446137f6f7deb3b9f0dd8ee522772dcbdddc3b3a2b5cff32f7cdeccab7770e32cbfedc77728b677c608620770858e013814d9ab049f4e945ebda36b867f1aa8b53bc6b0554728faf2d4c65b24de51195271b6c7a69ed09117319a3aa156544eca8e8e7ed66b699d9f2988db384a53a0eb46ee501df8419a97754f98840324494a18cb44f52a4ddb5f6a39a57351e652063b959858e877f3df66a8f35f2a2c85c5307c25b12d66ccb7fb0fd5fccac8ed60fd45f6cfc002b9ba2cb'::bytea);

-- The one-letter flags.
create function flow_flag(p_value boolean) returns varchar
language sql immutable
as $$
    select case when p_value then 'T' else 'F' end::varchar
$$;

-- The flow's documents (attachments aside): the list of the folder "Документооборот", with the
-- name of each document's current state. BASEID is the document itself: the card's lists under
-- the document take it as their ":BASEID".
create view flow_documents_v as
select d.id, d.id as baseid, d.rootid, d.docdate, d.doctypeid, d.name, d.nextstate,
       (select t.name from flow_states s join flow_statetypes t on t.id = s.typeid
         where s.baseid = d.id order by s.created desc, s.id desc limit 1) as statename,
       d.rowver
  from flow_documents d
 where d.baseid is null;

create function фп_документы(p_filter text, p_order text)
returns setof flow_documents_v
language plpgsql stable
as $$
begin
    return query execute выборка_списка('flow_documents_v', p_filter, p_order);
end $$;

-- A registered document (of the first type unless one is given: the list does not show the type)
-- enters its type's first state, where the registering user (the session's program user) is its
-- first sender, with the state's own resolution type: the card then moves it on. The state's name
-- is answered with the key and the version, for the list's new row.
create function фп_документы_вст(p_rootid varchar, p_docdate date, p_doctypeid integer,
                                 p_name varchar, out id integer, out rowver integer,
                                 out statename varchar)
language plpgsql
as $$
declare
    doc_type integer := coalesce(p_doctypeid, (select min(t.id) from flow_doctypes t));
    clerk integer := доступ_пользователь_сеанса();
    first_type integer;
    new_state integer;
    own integer;
begin
    insert into flow_documents as d (id, doctypeid, rootid, docdate, name)
    values ((select coalesce(max(f.id), 0) + 1 from flow_documents f), doc_type, p_rootid,
            p_docdate, p_name)
    returning d.id, d.rowver into id, rowver;
    select st.id into first_type from flow_statetypes st where st.doctypeid = doc_type
     order by st.sortorder, st.id limit 1;
    if first_type is null then
        return;
    end if;
    insert into flow_states as s (baseid, typeid) values (id, first_type)
    returning s.id into new_state;
    select t.name into statename from flow_statetypes t where t.id = first_type;
    insert into flow_views (docid, viewflag) values (id, false);
    select min(e.id) into own from flow_eventtypes e where e.statetypeid = first_type;
    if clerk is not null and own is not null then
        insert into flow_events (stateid, sender, evtid, etypeid)
        values (new_state, clerk, own, own);
    end if;
end $$;

-- The card changes only the state a document waits for.
create function фп_документы_изм(p_old_id integer, p_nextstate integer,
                                 p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update flow_documents d set nextstate = p_nextstate
     where d.id = p_old_id and (p_old_rowver is null or d.rowver = p_old_rowver)
    returning d.rowver into rowver;
    if not found then
        perform строка_не_записана('flow_documents', 'Документ', p_old_id);
    end if;
end $$;

-- The letters' list follows the flow folder's "Изменение" as the other lists follow theirs.
create trigger доступ_изменение before insert or update or delete on flow_documents
    for each row execute function доступ_изменение_проверить('фп_документы');

-- A document goes with its states (their resolutions and recipients with them) and its read flag:
-- a letter registered by mistake is deleted again. The keys of its other rows (attachments,
-- links, files) still refuse it.
create function фп_документы_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language plpgsql
as $$
begin
    delete from flow_states s where s.baseid = p_old_id;
    delete from flow_views v where v.docid = p_old_id;
    return удалить_строку('flow_documents', 'Документ', p_old_id, p_old_rowver);
end $$;

-- The flow's administrator moves a document on from a state that hands it over (GOTOADMIN):
-- a session user granted "Изменение" on the element "Переход" of the flow folder's form (its own
-- setting; a node's does not reach it). A session without a program user (tests, tools) is
-- restricted by nothing.
create function фп_администратор()
returns boolean
language sql stable
as $$
    select доступ_пользователь_сеанса() is null
        or exists (select from access_rights a
                    where a.nodeid = 10 and a.formid = -300601 and a.typeid = -311020
                      and a.userid = доступ_пользователь_сеанса() and a.granted)
$$;

-- The card's rows are the letters' flow: a user denied "Изменение" on the letters' folder changes
-- none of them (the list's most restricted node decides, as for the letters themselves).
create function flow_change_denied()
returns boolean
language sql stable
as $$
    select exists (select from tree_nodes n
                    where n.objlistid = 'фп_документы' and доступ_запрещено(n.id, -311020))
$$;

-- Who may change or delete the card's rows of a document's state (the session's program user):
-- the flow's administrator any of them; anyone else only rows of the state the document is in
-- now. There a resolution is changed by its own sender, or by another user while nothing is chosen
-- on it (the choice makes it the chooser's), and deleted by its sender only; a state is deleted by
-- a sender of one of its resolutions (a move taken back); its type is changed by the administrator
-- alone (another type would skip the flow's order and the administrator's hand-over).
create function flow_state_current(p_state integer)
returns boolean
language sql stable
as $$
    select exists (select from flow_states s
                    where s.id = p_state
                      and s.id = (select c.id from flow_states c where c.baseid = s.baseid
                                   order by c.created desc, c.id desc limit 1))
$$;

create function flow_may_delete_state(p_state integer)
returns boolean
language sql stable
as $$
    select not flow_change_denied()
       and (фп_администратор()
            or (flow_state_current(p_state)
                and exists (select from flow_events ev
                             where ev.stateid = p_state
                               and ev.sender = доступ_пользователь_сеанса())))
$$;

create function flow_may_change_event(p_state integer, p_sender integer, p_evtid integer,
                                      p_etypeid integer)
returns boolean
language sql stable
as $$
    select not flow_change_denied() and flow_state_current(p_state)
       and (фп_администратор() or p_sender = доступ_пользователь_сеанса()
            or p_etypeid = p_evtid)
$$;

create function flow_may_delete_event(p_state integer, p_sender integer)
returns boolean
language sql stable
as $$
    select not flow_change_denied()
       and (фп_администратор()
            or (flow_state_current(p_state) and p_sender = доступ_пользователь_сеанса()))
$$;

create function flow_may_change_recipient(p_state integer)
returns boolean
language sql stable
as $$
    select not flow_change_denied() and (фп_администратор() or flow_state_current(p_state))
$$;

-- The refusal of a change the rules above do not let the session's user make.
create function flow_refuse_rights(p_message text)
returns void
language plpgsql
as $$
begin
    raise exception using errcode = 'insufficient_privilege',
        message = 'Недостаточно прав: ' || p_message;
end $$;

-- The states of a document, the newest first. FOLDERBASEID, FILTER and ORDER are taken and not
-- used here and in the card's other lists.
create function карточка_состояния(p_id integer, p_folderbaseid integer, p_filter text,
                                   p_order text)
returns table (id integer, baseid integer, typeid integer, statename varchar,
               created timestamp, selreceiv varchar, gotoadmin varchar, notifymail varchar,
               da boolean)
language sql stable
as $$
    select s.id, s.baseid, s.typeid, t.name, s.created, flow_flag(t.selreceiv),
           flow_flag(t.gotoadmin), flow_flag(t.notifymail), flow_may_delete_state(s.id)
      from flow_states s join flow_statetypes t on t.id = s.typeid
     where s.baseid = p_id
     order by s.created desc, s.id desc
$$;

-- Another user may have moved the document on since a card read it: the document's row is locked
-- (moves of one document wait for each other) and a card still on a state the document has left,
-- or moving it into the state it is in already, is refused as a change by another user.
create function flow_refuse_stale(p_doc integer, p_state integer, p_typeid integer)
returns void
language plpgsql
as $$
declare
    current_id integer;
    current_type integer;
    current_name varchar;
begin
    perform 1 from flow_documents d where d.id = p_doc for update;
    select s.id, s.typeid, t.name into current_id, current_type, current_name
      from flow_states s join flow_statetypes t on t.id = s.typeid
     where s.baseid = p_doc order by s.created desc, s.id desc limit 1;
    if p_state is not null and current_id is distinct from p_state then
        raise exception using errcode = 'serialization_failure',
            message = 'Запись изменена другим пользователем. Обновите список и повторите изменение.',
            detail = format('Документ с кодом %s перешёл в состояние «%s»', p_doc, current_name);
    end if;
    if p_typeid is not null and current_type = p_typeid then
        raise exception using errcode = 'serialization_failure',
            message = 'Запись изменена другим пользователем. Обновите список и повторите изменение.',
            detail = format('Документ с кодом %s уже в состоянии «%s»', p_doc, current_name);
    end if;
end $$;

-- A new state of a document; the user who moves it (the session's program user) is the new
-- state's sender, with a resolution of its own type. A session without a program user gives it
-- the senders of the state left. Only the flow's administrator moves a document on from a state
-- that hands it over.
create function карточка_состояния_вст(p_baseid integer, p_typeid integer)
returns integer
language plpgsql
as $$
declare
    new_id integer;
    own integer;
    previous integer;
    mover integer := доступ_пользователь_сеанса();
    left_name varchar;
    left_by_admin boolean;
begin
    perform доступ_изменение_запретить('фп_документы');
    if p_baseid is null or p_typeid is null then
        raise exception using errcode = 'not_null_violation',
            message = 'Состояние требует документа и типа состояния';
    end if;
    perform flow_refuse_stale(p_baseid, null, p_typeid);
    select s.id, t.name, t.gotoadmin into previous, left_name, left_by_admin
      from flow_states s join flow_statetypes t on t.id = s.typeid
     where s.baseid = p_baseid
     order by s.created desc, s.id desc limit 1;
    if left_by_admin and not фп_администратор() then
        raise exception using errcode = 'insufficient_privilege',
            message = format('Недостаточно прав: документ из состояния «%s» переводит '
                             'администратор документооборота', left_name);
    end if;
    insert into flow_states (baseid, typeid, created)
    values (p_baseid, p_typeid, greatest(localtimestamp(0),
            coalesce((select created + interval '1 second' from flow_states where id = previous),
                     localtimestamp(0))))
    returning id into new_id;
    select min(e.id) into own from flow_eventtypes e where e.statetypeid = p_typeid;
    insert into flow_events (stateid, sender, evtid, etypeid)
    select new_id, mover, own, own where mover is not null and own is not null
    union
    select new_id, ev.sender, own, own from flow_events ev
     where ev.stateid = previous and mover is null and own is not null;
    return new_id;
end $$;

create function карточка_состояния_изм(p_old_id integer, p_typeid integer)
returns integer
language plpgsql
as $$
declare
    state_name varchar;
begin
    perform доступ_изменение_запретить('фп_документы');
    select t.name into state_name
      from flow_states s join flow_statetypes t on t.id = s.typeid where s.id = p_old_id;
    if not found then
        perform строка_не_найдена('Состояние', p_old_id);
    end if;
    if not фп_администратор() then
        perform flow_refuse_rights(format(
            'тип состояния «%s» меняет администратор документооборота', state_name));
    end if;
    update flow_states set typeid = p_typeid where id = p_old_id;
    return p_old_id;
end $$;

-- The document's row is locked first: a move and the deletion of the state it left wait for
-- each other.
create function карточка_состояния_уд(p_old_id integer)
returns integer
language plpgsql
as $$
declare
    state_name varchar;
begin
    perform доступ_изменение_запретить('фп_документы');
    perform 1 from flow_documents d join flow_states s on s.baseid = d.id
     where s.id = p_old_id for update of d;
    select t.name into state_name
      from flow_states s join flow_statetypes t on t.id = s.typeid where s.id = p_old_id;
    if found and not flow_may_delete_state(p_old_id) then
        if not flow_state_current(p_old_id) then
            perform flow_refuse_rights(format(
                'прошлое состояние «%s» удаляет администратор документооборота', state_name));
        end if;
        perform flow_refuse_rights(format('состояние «%s» удаляет его отправитель или '
                                          'администратор документооборота', state_name));
    end if;
    return удалить_строку('flow_states', 'Состояние', p_old_id);
end $$;

-- The resolutions of a state (ID: the state), with the state the chosen type leads to.
create function карточка_резолюции(p_id integer, p_folderbaseid integer, p_filter text,
                                   p_order text)
returns table (id integer, sender integer, typeid integer, etypeid integer, evtid integer,
               adate date, nextstate integer, nextstatename varchar, doctypeid integer,
               statetypeid integer, sender_name varchar, da boolean, ea boolean, rowver integer)
language sql stable
as $$
    select ev.stateid, ev.sender, ev.evtid, ev.etypeid, ev.evtid, ev.adate,
           chosen.nextstate, coalesce(next.name, ''), st.doctypeid, st.id, u.fullname,
           flow_may_delete_event(ev.stateid, ev.sender),
           flow_may_change_event(ev.stateid, ev.sender, ev.evtid, ev.etypeid), ev.rowver
      from flow_events ev
      join flow_states s on s.id = ev.stateid
      join flow_statetypes st on st.id = s.typeid
      join flow_eventtypes chosen on chosen.id = ev.etypeid
      left join flow_statetypes next on next.id = chosen.nextstate
      join app_users u on u.id = ev.sender
     where ev.stateid = p_id
     order by ev.sender, ev.evtid
$$;

-- A resolution read with version P_OLD_ROWVER that has changed since (another user chose on it,
-- which may have made it theirs) is refused as any row changed by another user; the row is locked
-- first, so of two choices the later waits for the first and is refused. Without a version nothing
-- is compared.
create function flow_refuse_changed_event(p_state integer, p_sender integer, p_evtid integer,
                                          p_old_rowver integer)
returns void
language plpgsql
as $$
declare
    current_version integer;
begin
    if p_old_rowver is null then
        return;
    end if;
    select ev.rowver into current_version from flow_events ev
     where ev.stateid = p_state and ev.sender = p_sender and ev.evtid = p_evtid for update;
    if current_version = p_old_rowver then
        return;
    end if;
    if current_version is null
       and not exists (select from flow_events ev
                        where ev.stateid = p_state and ev.evtid = p_evtid) then
        perform строка_не_найдена('Резолюция', p_state);
    end if;
    raise exception using errcode = 'serialization_failure',
        message = 'Запись изменена другим пользователем. Обновите список и повторите изменение.',
        detail = format('Резолюция состояния с кодом %s изменена после того, как была прочитана',
                        p_state);
end $$;

-- A resolution is added by whom may delete it: the flow's administrator to any state, anyone
-- else in the state the document is in now and in their own name.
create function карточка_резолюции_вст(p_id integer, p_sender integer, p_typeid integer,
                                       p_etypeid integer, out id integer, out rowver integer)
language plpgsql
as $$
declare
    state_name varchar;
    author_name varchar;
begin
    perform доступ_изменение_запретить('фп_документы');
    select t.name into state_name
      from flow_states s join flow_statetypes t on t.id = s.typeid where s.id = p_id;
    if found and not flow_may_delete_event(p_id, p_sender) then
        if not flow_state_current(p_id) then
            perform flow_refuse_rights(format('резолюции прошлого состояния «%s» добавляет '
                                              'администратор документооборота', state_name));
        end if;
        select u.fullname into author_name from app_users u where u.id = p_sender;
        perform flow_refuse_rights(format('резолюцию от имени пользователя «%s» добавляет он сам '
                                          'или администратор документооборота',
                                          coalesce(author_name, p_sender::text, '')));
    end if;
    insert into flow_events as ev (stateid, sender, evtid, etypeid)
    values (p_id, p_sender, p_typeid, coalesce(p_etypeid, p_typeid))
    returning ev.stateid, ev.rowver into id, rowver;
end $$;

-- Choosing a type other than the resolution's own dates the resolution; its own type clears it.
-- The choice is the choosing user's (the session's program user): another sender's resolution
-- becomes the user's, or, when the user has one of that type in the state already, the user's
-- own is changed. The sender is answered for the list's row.
create function карточка_резолюции_изм(p_old_id integer, p_old_sender integer,
                                       p_old_typeid integer, p_etypeid integer, p_adate date,
                                       p_old_rowver integer default null, out id integer,
                                       out sender integer, out rowver integer)
language plpgsql
as $$
declare
    chooser integer := coalesce(доступ_пользователь_сеанса(), p_old_sender);
    target integer := p_old_sender;
    author_name varchar;
    chosen_name varchar;
begin
    perform доступ_изменение_запретить('фп_документы');
    perform flow_refuse_stale(s.baseid, s.id, null) from flow_states s where s.id = p_old_id;
    perform flow_refuse_changed_event(p_old_id, p_old_sender, p_old_typeid, p_old_rowver);
    if exists (select from flow_events ev where ev.stateid = p_old_id and ev.sender = chooser
                                            and ev.evtid = p_old_typeid) then
        target := chooser;
    end if;
    select u.fullname, chosen.name into author_name, chosen_name
      from flow_events ev
      join app_users u on u.id = ev.sender
      join flow_eventtypes chosen on chosen.id = ev.etypeid
     where ev.stateid = p_old_id and ev.sender = target and ev.evtid = p_old_typeid
       and not flow_may_change_event(ev.stateid, ev.sender, ev.evtid, ev.etypeid);
    if found then
        perform flow_refuse_rights(format('резолюцию «%s» пользователя «%s» меняет её автор или '
                                          'администратор документооборота', chosen_name,
                                          author_name));
    end if;
    update flow_events ev
       set sender = chooser,
           etypeid = coalesce(p_etypeid, ev.evtid),
           adate = case when coalesce(p_etypeid, ev.evtid) = ev.evtid then null
                        else coalesce(p_adate, current_date) end
     where ev.stateid = p_old_id and ev.sender = target and ev.evtid = p_old_typeid
    returning ev.rowver into rowver;
    if not found then
        perform строка_не_найдена('Резолюция', p_old_id);
    end if;
    id := p_old_id;
    sender := chooser;
end $$;

create function карточка_резолюции_уд(p_old_id integer, p_old_sender integer,
                                      p_old_typeid integer, p_old_rowver integer default null)
returns integer
language plpgsql
as $$
declare
    state_name varchar;
    author_name varchar;
begin
    perform доступ_изменение_запретить('фп_документы');
    perform flow_refuse_changed_event(p_old_id, p_old_sender, p_old_typeid, p_old_rowver);
    select t.name, u.fullname into state_name, author_name
      from flow_events ev
      join flow_states s on s.id = ev.stateid
      join flow_statetypes t on t.id = s.typeid
      join app_users u on u.id = ev.sender
     where ev.stateid = p_old_id and ev.sender = p_old_sender and ev.evtid = p_old_typeid;
    if found and not flow_may_delete_event(p_old_id, p_old_sender) then
        if not flow_state_current(p_old_id) then
            perform flow_refuse_rights(format('резолюции прошлого состояния «%s» удаляет '
                                              'администратор документооборота', state_name));
        end if;
        perform flow_refuse_rights(format('резолюцию пользователя «%s» удаляет её автор или '
                                          'администратор документооборота', author_name));
    end if;
    delete from flow_events
     where stateid = p_old_id and sender = p_old_sender and evtid = p_old_typeid;
    if not found then
        perform строка_не_найдена('Резолюция', p_old_id);
    end if;
    return p_old_id;
end $$;

-- The resolution types a resolution may take (its "EVENT_NAME" lookup): those of its state's type,
-- the chosen one (CEVTID) always among them; without a state type every type (so the looked-up
-- names show for any row).
create function фп_типы_резолюций(p_cevtid integer, p_doctypeid integer, p_statetypeid integer,
                                  p_sender integer)
returns table (evtid integer, eventname varchar, nextstate integer, statetypeid integer)
language sql stable
as $$
    select e.id, e.name, e.nextstate, e.statetypeid
      from flow_eventtypes e
      join flow_statetypes st on st.id = e.statetypeid
     where (p_statetypeid is null or e.statetypeid = p_statetypeid or e.id = p_cevtid)
       and (p_doctypeid is null or st.doctypeid = p_doctypeid)
     order by e.id
$$;

-- The recipients of a state's resolutions (ID: the state): the jobs given, then the jobs of the
-- next state offered but not given yet (ID 0), which may not be deleted or changed (DA and EA
-- unknown); IA tells whether jobs may be added to the state.
create function карточка_резолюции_с(p_id integer, p_folderbaseid integer, p_filter text,
                                     p_order text)
returns table (id integer, stateid integer, sender integer, typeid integer, evtid integer,
               jobname varchar, userid integer, email varchar, newstate integer,
               name1 varchar, name2 varchar, name3 varchar, statetypeid integer,
               doctypeid integer, da boolean, ea boolean, ia boolean, rowver integer)
language sql stable
as $$
    select x.c1, x.c2, x.c3, x.c4, x.c5, x.c6, x.c7, x.c8, x.c9, x.c10, x.c11, x.c12, x.c13,
           x.c14, x.c15, x.c16, x.c17, x.c18
      from (
        select r.id, r.stateid, r.sender, r.typeid, r.typeid, e.name, r.userid, p.email,
               r.newstate, p.name1, p.name2, p.name3, st.id, st.doctypeid,
               flow_may_change_recipient(r.stateid), flow_may_change_recipient(r.stateid),
               flow_may_change_recipient(r.stateid), r.rowver
          from flow_recipients r
          join flow_eventtypes e on e.id = r.typeid
          join flow_people p on p.userid = r.userid
          join flow_states s on s.id = r.stateid
          join flow_statetypes st on st.id = s.typeid
         where r.stateid = p_id
        union all
        select 0, s.id, 0, e.id, e.id, e.name, null::integer, null::varchar, next.id,
               null::varchar, null::varchar, null::varchar, st.id, st.doctypeid,
               null::boolean, null::boolean, flow_may_change_recipient(s.id), null::integer
          from flow_states s
          join flow_statetypes st on st.id = s.typeid
          join flow_statetypes next on next.doctypeid = st.doctypeid
                                   and next.sortorder = st.sortorder + 1
          join flow_eventtypes e on e.statetypeid = next.id
         where s.id = p_id
           and e.id > (select min(o.id) from flow_eventtypes o where o.statetypeid = next.id)
      ) x (c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18)
     order by (x.c1 = 0), x.c1, x.c4
$$;

-- The jobs of a state the document has left are its history: only the flow's administrator
-- adds, changes or deletes them.
create function flow_refuse_past_recipients(p_state integer)
returns void
language plpgsql
as $$
declare
    state_name varchar;
begin
    select t.name into state_name
      from flow_states s join flow_statetypes t on t.id = s.typeid
     where s.id = p_state and not flow_may_change_recipient(s.id);
    if found then
        perform flow_refuse_rights(format('получателей прошлого состояния «%s» меняет '
                                          'администратор документооборота', state_name));
    end if;
end $$;

create function карточка_резолюции_с_вст(p_stateid integer, p_sender integer, p_typeid integer,
                                         p_userid integer, p_newstate integer, out id integer,
                                         out rowver integer)
language plpgsql
as $$
begin
    perform доступ_изменение_запретить('фп_документы');
    perform flow_refuse_past_recipients(p_stateid);
    insert into flow_recipients as r (stateid, sender, typeid, userid, newstate)
    values (p_stateid, p_sender, p_typeid, p_userid, p_newstate)
    returning r.id, r.rowver into id, rowver;
end $$;

create function карточка_резолюции_с_изм(p_old_id integer, p_userid integer,
                                         p_newstate integer, p_old_rowver integer default null,
                                         out rowver integer)
language plpgsql
as $$
begin
    perform доступ_изменение_запретить('фп_документы');
    perform flow_refuse_past_recipients(r.stateid) from flow_recipients r where r.id = p_old_id;
    update flow_recipients r set userid = p_userid, newstate = p_newstate
     where r.id = p_old_id and (p_old_rowver is null or r.rowver = p_old_rowver)
    returning r.rowver into rowver;
    if not found then
        perform строка_не_записана('flow_recipients', 'Получатель', p_old_id);
    end if;
end $$;

create function карточка_резолюции_с_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language plpgsql
as $$
begin
    perform доступ_изменение_запретить('фп_документы');
    perform flow_refuse_past_recipients(r.stateid) from flow_recipients r where r.id = p_old_id;
    return удалить_строку('flow_recipients', 'Получатель', p_old_id, p_old_rowver);
end $$;

-- The documents attached to a document.
create function карточка_приложения(p_baseid integer, p_filter text, p_order text)
returns table (id integer, baseid integer, rootid varchar, docdate date, name varchar)
language sql stable
as $$
    select d.id, d.baseid, d.rootid, d.docdate, d.name from flow_documents d
     where d.baseid = p_baseid order by d.id
$$;

-- The base documents a document refers to.
create function фп_перечень_предков(p_baseid integer, p_filter text, p_order text)
returns table (indoc integer, baseid integer, incdate date, indocname varchar)
language sql stable
as $$
    select l.indoc, l.docid, d.docdate, (d.rootid || ' ' || d.name)::varchar
      from flow_links l join flow_documents d on d.id = l.indoc
     where l.docid = p_baseid order by d.docdate, l.indoc
$$;

-- The deadlines of a document's states (ID: the state type).
create function фп_сост_окончания(p_baseid integer, p_filter text, p_order text)
returns table (id integer, baseid integer, statename varchar, enddate date)
language sql stable
as $$
    select t.id, dl.baseid, t.name, dl.enddate
      from flow_deadlines dl join flow_statetypes t on t.id = dl.statetypeid
     where dl.baseid = p_baseid order by t.sortorder
$$;

-- Recalculates the deadlines of a document from its date and the days of each state type;
-- answers how many there are.
create function фп_расч_регламент(p_baseid integer)
returns table (baseid integer, cnt integer)
language plpgsql
as $$
begin
    delete from flow_deadlines dl where dl.baseid = p_baseid;
    insert into flow_deadlines (baseid, statetypeid, enddate)
    select d.id, t.id,
           d.docdate + (sum(t.days) over (order by t.sortorder))::integer
      from flow_documents d join flow_statetypes t on t.doctypeid = d.doctypeid
     where d.id = p_baseid and t.days > 0;
    return query select p_baseid, count(*)::integer from flow_deadlines dl
                  where dl.baseid = p_baseid;
end $$;

-- The cards of the register folder (ID: the folder, taken and not used), of one register when
-- REGID is given.
create function фп_карточки(p_id integer, p_regid integer, p_filter text, p_order text)
returns table (id integer, rootid varchar, docdate date, name varchar, doctypeid integer,
               regid integer)
language sql stable
as $$
    select d.id, d.rootid, d.docdate, d.name, d.doctypeid, d.regid from flow_documents d
     where p_regid is null or d.regid = p_regid
     order by d.id
$$;

-- The registers (the arguments are taken and not used).
create function фп_реестры(p_id integer, p_x integer, p_filter text, p_order text)
returns table (id integer, name varchar)
language sql stable
as $$
    select r.id, r.name from flow_registers r order by r.id
$$;

create function фп_документфайл(p_id integer, p_doctypeid integer)
returns table (id integer, docid integer, filename varchar)
language sql stable
as $$
    select f.id, f.docid, f.filename from flow_files f
     where f.docid = p_id and (p_doctypeid is null or f.doctypeid = p_doctypeid)
     order by f.id
$$;

-- Whether the session's user read the document: no row counts as read; a document read by
-- everyone (VIEWFLAG) or marked by the user is read.
create function fp_testviewdoc(p_id integer)
returns table (viewflag boolean)
language sql stable
as $$
    select v.viewflag
           or exists (select from flow_user_views u
                       where u.docid = v.docid and u.userid = доступ_пользователь_сеанса())
      from flow_views v where v.docid = p_id
$$;

-- Marks the document read by the session's user; a session without a program user marks it read
-- by everyone.
create function fp_setviewflag(p_id integer)
returns integer
language plpgsql
as $$
declare
    reader integer := доступ_пользователь_сеанса();
begin
    if reader is null then
        insert into flow_views as v (docid, viewflag) values (p_id, true)
        on conflict (docid) do update set viewflag = true;
    else
        insert into flow_user_views (docid, userid) values (p_id, reader)
        on conflict do nothing;
    end if;
    return p_id;
end $$;

-- Gives the default jobs of the document's current state that are not given yet; answers how
-- many were added.
create function fp_cardevents_create(p_baseid integer, p_statetypeid integer,
                                     p_doctypeid integer)
returns integer
language plpgsql
as $$
declare
    current_state integer;
    added integer;
begin
    perform доступ_изменение_запретить('фп_документы');
    select s.id into current_state from flow_states s
      join flow_statetypes t on t.id = s.typeid
     where s.baseid = p_baseid and s.typeid = p_statetypeid
       and (p_doctypeid is null or t.doctypeid = p_doctypeid)
     order by s.created desc, s.id desc limit 1;
    if current_state is null then
        return 0;
    end if;
    perform flow_refuse_past_recipients(current_state);
    insert into flow_recipients (stateid, sender, typeid, userid, newstate)
    select current_state, 1, d.typeid, d.userid, d.newstate from flow_default_recipients d
     where d.statetypeid = p_statetypeid
       and not exists (select from flow_recipients r
                        where r.stateid = current_state and r.typeid = d.typeid
                          and r.userid = d.userid);
    get diagnostics added = row_count;
    return added;
end $$;

-- The documents of a document type by id (the notice template is -508205).
create function fp_documents(p_doctypeid integer, p_id integer)
returns table (id integer, doctypeid integer, image bytea)
language sql stable
as $$
    select t.id, t.doctypeid, t.image from flow_templates t
     where t.doctypeid = p_doctypeid and t.id = p_id
$$;

-- The notice letters, with the version of the row the view reads them from.
create view flow_letters_v as
select l.id, l.recipient, l.lettertext, l.created, l.rowver from flow_letters l;

-- The card opens the list without a parameter text.
create function письмо()
returns setof flow_letters_v
language sql stable
as $$
    select * from flow_letters_v order by id
$$;

create function письмо_вст(p_recipient varchar, p_lettertext text, out id integer,
                           out rowver integer)
language plpgsql
as $$
begin
    if coalesce(p_recipient, '') = '' then
        raise exception using errcode = 'not_null_violation',
            message = 'Письмо без адреса получателя';
    end if;
    insert into flow_letters as l (recipient, lettertext)
    values (p_recipient, coalesce(p_lettertext, ''))
    returning l.id, l.rowver into id, rowver;
end $$;

create function письмо_изм(p_old_id integer, p_recipient varchar, p_lettertext text,
                           p_old_rowver integer default null, out rowver integer)
language plpgsql
as $$
begin
    update flow_letters l set recipient = p_recipient, lettertext = p_lettertext
     where l.id = p_old_id and (p_old_rowver is null or l.rowver = p_old_rowver)
    returning l.rowver into rowver;
    if not found then
        perform строка_не_записана('flow_letters', 'Письмо', p_old_id);
    end if;
end $$;

create function письмо_уд(p_old_id integer, p_old_rowver integer default null)
returns integer
language sql
as $$
    select удалить_строку('flow_letters', 'Письмо', p_old_id, p_old_rowver)
$$;

insert into setup_lists (rootid, name, objectname, componentname, primaryfields, ttlaliases,
                         insertsql, modifysql, deletesql, clsname) values
    ('фп_документы', 'Документооборот', 'фп_документы', 'FlowDocumentsList', 'ID', '',
     'EXEC фп_документы_вст :ROOTID, :DOCDATE, :DOCTYPEID, :NAME',
     'EXEC фп_документы_изм :OLD_ID, :NEXTSTATE, :OLD_ROWVER',
     'EXEC фп_документы_уд :OLD_ID, :OLD_ROWVER', ''),
    ('карточка_состояния', 'Состояния документа', 'карточка_состояния', 'CardStatesList', 'ID',
     '', 'EXEC карточка_состояния_вст :BASEID, :TYPEID',
     'EXEC карточка_состояния_изм :OLD_ID, :TYPEID', 'EXEC карточка_состояния_уд :OLD_ID', ''),
    ('карточка_резолюции', 'Резолюции', 'карточка_резолюции', 'CardEventsList',
     'ID;SENDER;TYPEID', '', 'EXEC карточка_резолюции_вст :ID, :SENDER, :TYPEID, :ETYPEID',
     'EXEC карточка_резолюции_изм :OLD_ID, :OLD_SENDER, :OLD_TYPEID, :ETYPEID, :ADATE, '
     ':OLD_ROWVER',
     'EXEC карточка_резолюции_уд :OLD_ID, :OLD_SENDER, :OLD_TYPEID, :OLD_ROWVER', ''),
    ('карточка_резолюции_с', 'Получатели резолюций', 'карточка_резолюции_с', 'CardRecipientsList',
     'ID;SENDER;TYPEID', '',
     'EXEC карточка_резолюции_с_вст :STATEID, :SENDER, :TYPEID, :USERID, :NEWSTATE',
     'EXEC карточка_резолюции_с_изм :OLD_ID, :USERID, :NEWSTATE, :OLD_ROWVER',
     'EXEC карточка_резолюции_с_уд :OLD_ID, :OLD_ROWVER', ''),
    ('карточка_приложения', 'Приложения', 'карточка_приложения', 'CardAttachmentsList', 'ID', '',
     '', '', '', ''),
    ('фп_перечень_предков', 'Основания', 'фп_перечень_предков', 'CardBasesList', 'INDOC', '', '',
     '', '', ''),
    ('фп_сост_окончания', 'Сроки', 'фп_сост_окончания', 'CardDeadlinesList', 'ID', '', '', '',
     '', ''),
    ('фп_расч_регламент', 'Расчёт сроков', 'фп_расч_регламент', 'CardDeadlinesCalc', 'BASEID',
     '', '', '', '', ''),
    ('фп_карточки', 'Карточки', 'фп_карточки', 'RegisterCardsList', 'ID', '', '', '', '', ''),
    ('фп_реестры', 'Реестры', 'фп_реестры', 'RegistersList', 'ID', '', '', '', '', ''),
    ('фп_документфайл', 'Файлы документа', 'фп_документфайл', 'DocumentFilesList', 'ID', '', '',
     '', '', ''),
    ('фп_типы_резолюций', 'Типы резолюций',
     'фп_типы_резолюций :CEVTID, :DOCTYPEID, :STATETYPEID, :SENDER', 'EventTypesList', 'EVTID',
     '', '', '', '', ''),
    ('письмо', 'Письма', 'письмо', 'NoticeLettersList', 'ID', '',
     'EXEC письмо_вст :RECIPIENT, :LETTERTEXT',
     'EXEC письмо_изм :OLD_ID, :RECIPIENT, :LETTERTEXT, :OLD_ROWVER',
     'EXEC письмо_уд :OLD_ID, :OLD_ROWVER', '');

insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, displaywidth,
                           visible, search) values
    ('фп_документы', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('фп_документы', 'BASEID', 7, 'Документ', 'Документ', 6, false, false),
    ('фп_документы', 'ROOTID', 1, 'Номер', 'Номер', 10, true, true),
    ('фп_документы', 'DOCDATE', 2, 'Дата', 'Дата', 10, true, true),
    ('фп_документы', 'DOCTYPEID', 3, 'Тип документа', 'Тип', 6, false, false),
    ('фп_документы', 'NAME', 4, 'Содержание', 'Содержание', 30, true, true),
    ('фп_документы', 'NEXTSTATE', 5, 'Следующее состояние', 'След.', 6, false, false),
    ('фп_документы', 'STATENAME', 6, 'Состояние', 'Состояние', 16, true, true),
    ('фп_документы', 'ROWVER', 8, 'Версия строки', 'Версия', 4, false, false),

    ('карточка_состояния', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('карточка_состояния', 'BASEID', 1, 'Документ', 'Документ', 6, false, false),
    ('карточка_состояния', 'TYPEID', 2, 'Тип состояния', 'Тип', 6, false, false),
    ('карточка_состояния', 'STATENAME', 3, 'Состояние', 'Состояние', 20, true, false),
    ('карточка_состояния', 'CREATED', 4, 'Начато', 'Начато', 16, true, false),
    ('карточка_состояния', 'SELRECEIV', 5, 'Выбор получателей', 'Выбор', 2, false, false),
    ('карточка_состояния', 'GOTOADMIN', 6, 'Через администратора', 'Адм.', 2, false, false),
    ('карточка_состояния', 'NOTIFYMAIL', 7, 'Извещать', 'Изв.', 2, false, false),
    ('карточка_состояния', 'DA', 8, 'Удаление', 'Удаление', 4, false, false),

    ('карточка_резолюции', 'ID', 0, 'Состояние', 'Состояние', 6, false, false),
    ('карточка_резолюции', 'SENDER', 1, 'Код автора', 'Код автора', 6, false, false),
    ('карточка_резолюции', 'TYPEID', 2, 'Тип', 'Тип', 6, false, false),
    ('карточка_резолюции', 'ETYPEID', 3, 'Выбранный тип', 'Выбранный тип', 6, false, false),
    ('карточка_резолюции', 'EVTID', 4, 'Собственный тип', 'Собственный тип', 6, false, false),
    ('карточка_резолюции', 'ADATE', 5, 'Принята', 'Принята', 10, true, false),
    ('карточка_резолюции', 'NEXTSTATE', 6, 'Следующее состояние', 'След.', 6, false, false),
    ('карточка_резолюции', 'NEXTSTATENAME', 7, 'Переход в', 'Переход в', 16, true, false),
    ('карточка_резолюции', 'EVENT_NAME', 8, 'Резолюция', 'Резолюция', 24, true, false),
    ('карточка_резолюции', 'DOCTYPEID', 9, 'Тип документа', 'Тип документа', 6, false, false),
    ('карточка_резолюции', 'STATETYPEID', 10, 'Тип состояния', 'Тип состояния', 6, false, false),
    ('карточка_резолюции', 'SENDER_NAME', 11, 'Автор', 'Автор', 20, true, false),
    ('карточка_резолюции', 'DA', 12, 'Удаление', 'Удаление', 4, false, false),
    ('карточка_резолюции', 'EA', 13, 'Изменение', 'Изменение', 4, false, false),
    ('карточка_резолюции', 'ROWVER', 14, 'Версия строки', 'Версия', 4, false, false),

    ('карточка_резолюции_с', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('карточка_резолюции_с', 'STATEID', 1, 'Состояние', 'Состояние', 6, false, false),
    ('карточка_резолюции_с', 'SENDER', 2, 'Код автора', 'Код автора', 6, false, false),
    ('карточка_резолюции_с', 'TYPEID', 3, 'Тип', 'Тип', 6, false, false),
    ('карточка_резолюции_с', 'EVTID', 4, 'Поручение', 'Поручение', 6, false, false),
    ('карточка_резолюции_с', 'JOBNAME', 5, 'Поручение', 'Поручение', 24, true, false),
    ('карточка_резолюции_с', 'USERID', 6, 'Код получателя', 'Код получателя', 6, false, false),
    ('карточка_резолюции_с', 'EMAIL', 7, 'Почта', 'Почта', 20, true, false),
    ('карточка_резолюции_с', 'NEWSTATE', 8, 'Для состояния', 'Для состояния', 6, false, false),
    ('карточка_резолюции_с', 'NAME1', 9, 'Фамилия', 'Фамилия', 16, true, false),
    ('карточка_резолюции_с', 'NAME2', 10, 'Имя', 'Имя', 12, true, false),
    ('карточка_резолюции_с', 'NAME3', 11, 'Отчество', 'Отчество', 14, true, false),
    ('карточка_резолюции_с', 'STATETYPEID', 12, 'Тип состояния', 'Тип состояния', 6, false, false),
    ('карточка_резолюции_с', 'DOCTYPEID', 13, 'Тип документа', 'Тип документа', 6, false, false),
    ('карточка_резолюции_с', 'DA', 14, 'Удаление', 'Удаление', 4, false, false),
    ('карточка_резолюции_с', 'EA', 15, 'Изменение', 'Изменение', 4, false, false),
    ('карточка_резолюции_с', 'IA', 16, 'Добавление', 'Добавление', 4, false, false),
    ('карточка_резолюции_с', 'ROWVER', 17, 'Версия строки', 'Версия', 4, false, false),

    ('карточка_приложения', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('карточка_приложения', 'BASEID', 1, 'Документ', 'Документ', 6, false, false),
    ('карточка_приложения', 'ROOTID', 2, 'Номер', 'Номер', 10, true, false),
    ('карточка_приложения', 'DOCDATE', 3, 'Дата', 'Дата', 10, true, false),
    ('карточка_приложения', 'NAME', 4, 'Содержание', 'Содержание', 30, true, false),

    ('фп_перечень_предков', 'INDOC', 0, 'Основание', 'Основание', 6, false, false),
    ('фп_перечень_предков', 'BASEID', 1, 'Документ', 'Документ', 6, false, false),
    ('фп_перечень_предков', 'INCDATE', 2, 'Дата', 'Дата', 10, true, false),
    ('фп_перечень_предков', 'INDOCNAME', 3, 'Документ-основание', 'Документ-основание', 30, true, false),

    ('фп_сост_окончания', 'ID', 0, 'Тип состояния', 'Тип состояния', 6, false, false),
    ('фп_сост_окончания', 'BASEID', 1, 'Документ', 'Документ', 6, false, false),
    ('фп_сост_окончания', 'STATENAME', 2, 'Состояние', 'Состояние', 20, true, false),
    ('фп_сост_окончания', 'ENDDATE', 3, 'Срок', 'Срок', 10, true, false),

    ('фп_расч_регламент', 'BASEID', 0, 'Документ', 'Документ', 6, true, false),
    ('фп_расч_регламент', 'CNT', 1, 'Сроков', 'Сроков', 4, true, false),

    ('фп_карточки', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('фп_карточки', 'ROOTID', 1, 'Номер', 'Номер', 10, true, true),
    ('фп_карточки', 'DOCDATE', 2, 'Дата', 'Дата', 10, true, true),
    ('фп_карточки', 'NAME', 3, 'Содержание', 'Содержание', 30, true, true),
    ('фп_карточки', 'DOCTYPEID', 4, 'Тип документа', 'Тип', 6, false, false),
    ('фп_карточки', 'REGID', 5, 'Реестр', 'Реестр', 6, false, false),

    ('фп_реестры', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('фп_реестры', 'NAME', 1, 'Реестр', 'Реестр', 20, true, true),

    ('фп_документфайл', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('фп_документфайл', 'DOCID', 1, 'Документ', 'Документ', 6, false, false),
    ('фп_документфайл', 'FILENAME', 2, 'Файл', 'Файл', 30, true, false),

    ('фп_типы_резолюций', 'EVTID', 0, 'Код', 'Код', 6, false, false),
    ('фп_типы_резолюций', 'EVENTNAME', 1, 'Резолюция', 'Резолюция', 24, true, true),
    ('фп_типы_резолюций', 'NEXTSTATE', 2, 'Следующее состояние', 'След.', 6, false, false),
    ('фп_типы_резолюций', 'STATETYPEID', 3, 'Тип состояния', 'Тип состояния', 6, false, false),

    ('письмо', 'ID', 0, 'Код', 'Код', 6, false, false),
    ('письмо', 'RECIPIENT', 1, 'Получатель', 'Получатель', 24, true, true),
    ('письмо', 'LETTERTEXT', 2, 'Текст', 'Текст', 40, true, false),
    ('письмо', 'CREATED', 3, 'Записано', 'Записано', 16, true, false),
    ('письмо', 'ROWVER', 4, 'Версия строки', 'Версия', 4, false, false);

update setup_listfld set displayformat = 'dd.mm.yyyy'
 where rootid in ('фп_документы', 'карточка_приложения', 'фп_перечень_предков', 'фп_карточки')
   and fieldname in ('DOCDATE', 'INCDATE');
-- A resolution's type is a key of the resolution types; "EVENT_NAME" shows it through that link.
update setup_listfld set linklistid = 'фп_типы_резолюций', listfieldname = 'EVTID',
       linkid = 'EVENTTYPE'
 where rootid = 'карточка_резолюции' and fieldname = 'ETYPEID';
update setup_listfld set selffieldname = 'ETYPEID.EVENTNAME', editformat = ';;'
 where rootid = 'карточка_резолюции' and fieldname = 'EVENT_NAME';

update setup_listfld set displayformat = 'dd.mm.yyyy hh:nn'
 where (rootid, fieldname) in (('карточка_состояния', 'CREATED'), ('письмо', 'CREATED'));

-- The folder "Документооборот" (under the first folder, so that the tree's order after it stays
-- as it was): its panel shows the flow's documents with their states and resolutions and includes
-- the scenario "Карточка" (main tool menu, "Сценарии"), whose one step is the deadline card of the
-- chosen document: the document's fields (read only) above the card's tabs; and the scenario
-- "Карточка администратора", the same card as the flow's administrator's, whose "Переход" moves a
-- document handed over to the administrator ("На исполнении") on to the state its resolution names.
insert into setup_scripts (rootid, script) values
    ('Документооборот.Панель', $s$object Панель: TPanel
  object ObjDM: TObjDM
    ObjTable.ListID = 'фп_документы'
    ObjTable.SPExec.Params = ':FILTER, :ORDER'
  end
  object MCardDM: TMCardDM
  end
  object Резолюции: TCardFrame
    Height = 200
    Align = alBottom
  end
  object Документы: TGridFrame
    Align = alClient
    Caption = 'Документооборот'
  end
end
..Документооборот.Карточка
..Документооборот.КарточкаАдминистратора$s$),
    ('Документооборот.Карточка', $s$.Карточка:TWiz
Caption = 'Карточка'
ImageIndex = -1
ClientModule = ObjDM
object ШагКарточки: TWizMCardForm
  WizCaption = 'Карточка документа'
  object Документ: TKIVDBRecGrid
    Align = alClient
    DataSource = ObjDM.ObjDS
    FirstColWidth = 200
    ReadOnly = True
  end
end
:
:
$s$),
    ('Документооборот.КарточкаАдминистратора', $s$.КарточкаАдминистратора:TWiz
Caption = 'Карточка администратора'
ImageIndex = -1
ClientModule = ObjDM
object ШагАдминистратора: TWizMCardForm
  WizCaption = 'Перевод документа'
  DocAdminForm = True
  object ДокументАдминистратора: TKIVDBRecGrid
    Align = alClient
    DataSource = ObjDM.ObjDS
    FirstColWidth = 200
    ReadOnly = True
  end
end
:
:
$s$);

insert into tree_nodes (id, parentid, sortorder, name, imageindex, selectedindex, textstyle, objlistid,
        panelscriptid) values
    (10, 1, 40, 'Документооборот', 2, 2, 0, 'фп_документы', 'Документооборот.Панель');

-- The administrator's "Переход" is an element of the flow folder's form: "Изменение" on it must
-- be granted (ADM has it). Its context is the button's caption, for the session's access records.
insert into access_elements (id, parentid, name, typeid, controlcode, context, grantedonly) values
    (-300601, 10, 'Форма: переход администратора', -300500, 0, 'Переход', true);

-- The administrator's card is offered only to whom its "Переход" is granted.
insert into access_element_scenarios (elementid, caption) values
    (-300601, 'Карточка администратора');

insert into access_rights (nodeid, formid, userid, typeid, granted, denied, child) values
    (10, -300601, 3, -311020, true, false, false);
