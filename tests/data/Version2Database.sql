-- A database as schema version 2 left it: reminders and tasks without the UID column.
create table tRemind (RemindID text primary key not null, GroupID text, RemindType text, RemindTime text, RemindDate text, IsShowForm integer, FormType integer, RemindText text, WorkType integer, WorkText text, SoundFile text, IsTask integer, pcSound text, TypeValue integer, RemindAssort text, IsDoRemind integer default 0);
create table tTask (TaskID text primary key not null, TaskType integer, TaskTime text, TaskValue integer, TaskName text, TaskContent text, TaskPrament text, DoState integer default 0);
insert into tRemind values ('20090301080000001', '20090301080000001', 'D003', '08:00', '2009-03-01', 1, 1, 'series', 0, 'File:', '', 0, '0', 0, '', 0);
insert into tRemind values ('20090301080000002', '20090301080000001', 'D003', '08:00', '2009-03-02', 1, 1, 'series', 0, 'File:', '', 0, '0', 0, '', 1);
insert into tRemind values ('20090301080000003', '20090301080000001', 'D003', '08:00', '2009-03-03', 1, 1, 'series', 0, 'File:', '', 0, '0', 0, '', 0);
insert into tRemind values ('20090301080000004', '', ' 001', '09:00', '2009-03-05', 1, 2, 'once', 0, 'File:', '', 0, '0', 0, '', 0);
insert into tRemind values ('20090301080000005', null, ' 001', '10:00', '2009-03-05', 1, 3, 'once again', 0, 'File:', '', 0, '0', 0, '', 0);
insert into tRemind values ('20090301080000006', '', 'A001', '00:00', '2009-03-01', 1, 1, 'at start', 0, 'File:', '', 0, '0', 0, '', 0);
insert into tTask values ('20090301080000007', 0, '2009-06-01 00:00:00', 1, 'year goal', '', '工作', 0);
insert into tTask values ('20090301080000008', 2, '2009-03-04 00:00:00', 3, 'week goal', '', '', 1);
pragma user_version = 2;
