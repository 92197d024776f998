-- Another program's database under the name dat.db: tables, none of them ours.
create table invoices (id integer primary key, customer text, amount real);
insert into invoices (customer, amount) values ('Acme', 12.5);
create table customers (name text);
