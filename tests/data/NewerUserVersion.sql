-- A database that a later Quillon has moved on to schema version 7.
create table tRemind (RemindID text primary key not null, GroupID text, RemindType text, RemindTime text, RemindDate text, IsShowForm integer, FormType integer, RemindText text, WorkType integer, WorkText text, SoundFile text, IsTask integer, pcSound text, TypeValue integer, RemindAssort text, IsDoRemind integer default 0, Location text);
insert into tRemind (RemindID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, RemindText, WorkType, IsTask, pcSound, TypeValue, IsDoRemind, Location) values ('20090315080000001', ' 000', '08:00', '2009-03-15', 1, 1, 'from the future', 0, 0, '0', 0, 0, 'office');
pragma user_version = 7;
