-- Report tables: the rows the report engine's tests and sample reports read. Fixed dates, so that
-- a report's output is the same on every day.

create table rep_regions (
    code    varchar(10) primary key,
    caption varchar(60) not null,
    sortno  integer not null
);

-- One region name carries the characters markup must escape.
create table rep_sales (
    id      integer primary key,
    region  varchar(60) not null,
    month   integer not null,
    qty     numeric(12,3),
    amount  numeric(15,2),
    sold_on date not null,
    paid    boolean not null,
    note    text
);

create table rep_sale_lines (
    sale_id integer not null references rep_sales,
    line_no integer not null,
    item    varchar(40) not null,
    qty     numeric(12,3) not null,
    price   numeric(15,2) not null,
    primary key (sale_id, line_no)
);

create table rep_empty (
    id   integer primary key,
    name varchar(20)
);

-- One column per PostgreSQL type the data layer maps; the second row is all NULL.
create table rep_types (
    c_smallint  smallint,
    c_integer   integer,
    c_bigint    bigint,
    c_numeric   numeric(12,2),
    c_float8    double precision,
    c_boolean   boolean,
    c_date      date,
    c_time      time,
    c_timestamp timestamp,
    c_varchar   varchar(30),
    c_text      text,
    c_bytea     bytea,
    c_uuid      uuid
);

-- Bigint keys on both sides of 9, where text order and number order differ.
create table rep_big (
    id   bigint primary key,
    name varchar(20) not null
);

-- Report tables copied into a database table (INSERTINTOTABLE): the source rows and the table
-- they go to, whose check refuses a negative amount.
create table rep_copy_source (
    code   varchar(10) primary key,
    amount numeric(15,2)
);

create table rep_copy (
    code   varchar(10) primary key,
    amount numeric(15,2) check (amount >= 0),
    note   text
);

insert into rep_regions (code, caption, sortno) values
    ('N', 'Север', 1),
    ('S', 'Юг', 2),
    ('X', 'A & B <c> "q"', 3);

insert into rep_sales (id, region, month, qty, amount, sold_on, paid, note) values
    (1, 'Север', 1, 10.000, 1500.50, date '2024-01-15', true, 'первая'),
    (2, 'Север', 1, 2.500, null, date '2024-01-20', false, null),
    (3, 'Юг', 2, null, 0.00, date '2024-02-03', true, ''),
    (4, 'Юг', 2, 1.000, -250.00, date '2024-02-28', false, 'возврат'),
    (5, 'A & B <c> "q"', 3, 7.000, 99.99, date '2024-03-31', true, null);

insert into rep_sale_lines (sale_id, line_no, item, qty, price) values
    (1, 1, 'Болт', 6.000, 100.00),
    (1, 2, 'Гайка', 4.000, 225.13),
    (2, 1, 'Шайба', 2.500, 10.00),
    (4, 1, 'Болт', 1.000, -250.00),
    (5, 1, 'Винт', 3.000, 11.11),
    (5, 2, 'Скоба', 2.000, 20.00),
    (5, 3, 'Уголок', 2.000, 13.33);

insert into rep_types values
    (-12, 123456, 9000000000, 1234.56, 2.5, true, date '2024-05-06', time '07:08:09',
     timestamp '2024-05-06 07:08:09', 'строка', 'длинный текст', '\x00ff10'::bytea,
     'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'),
    (null, null, null, null, null, null, null, null, null, null, null, null, null);

insert into rep_big (id, name) values
    (3, 'three'), (9, 'nine'), (10, 'ten'), (11, 'eleven'), (100, 'hundred'),
    (5000000000, 'big');

insert into rep_copy_source (code, amount) values
    ('A1', 10.50), ('B2', null);
