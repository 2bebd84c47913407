-- Schema version 3: the next-due dates of the reminders kept as indexed values.
-- NextDueDate holds, per reminder kind, the due date that v_YiQiSheBei (kinds 0 calibration,
-- 1 interim check, 3 maintenance; OwnerKey = SBBH = the instrument) or v_FuJian (kind 2; OwnerKey
-- the accessory, SBBH its instrument) computes, for every row where it is not NULL. The triggers
-- recompute the rows of an owner from the same expressions whenever a record, a cycle or the
-- owner itself is written, in the writer's transaction; the due queries look their candidates up
-- by (Kind, DueDate) and keep the views' own conditions. The step may run again: it refills.

DROP TABLE IF EXISTS NextDueDate;
CREATE TABLE NextDueDate (
    Kind smallint NOT NULL,
    OwnerKey integer NOT NULL,
    SBBH integer,
    DueDate timestamp(0),
    PRIMARY KEY (Kind, OwnerKey)
);
CREATE INDEX ix_NextDueDate_Kind_DueDate ON NextDueDate (Kind, DueDate);
CREATE INDEX ix_NextDueDate_SBBH ON NextDueDate (SBBH);

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v WHERE v.XiaCiJianDingRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v WHERE v.XiaCiHeChaRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v WHERE v.XiaCiBaoYangRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT c.JianDingRiQi + make_interval(months => f.JianDingZhouQi)
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
        FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH) x
    WHERE x.DueDate IS NOT NULL;

CREATE OR REPLACE FUNCTION nextdue_instrument(p_kind integer, p_key integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM NextDueDate n WHERE n.Kind = p_kind AND n.OwnerKey = p_key;
    IF p_kind = 0 THEN
        INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
            SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v WHERE v.BianHao = p_key AND v.XiaCiJianDingRiQi IS NOT NULL;
    ELSIF p_kind = 1 THEN
        INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
            SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v WHERE v.BianHao = p_key AND v.XiaCiHeChaRiQi IS NOT NULL;
    ELSE
        INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
            SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v WHERE v.BianHao = p_key AND v.XiaCiBaoYangRiQi IS NOT NULL;
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION nextdue_accessory(p_key integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM NextDueDate n WHERE n.Kind = 2 AND n.OwnerKey = p_key;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT c.JianDingRiQi + make_interval(months => f.JianDingZhouQi)
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = p_key) x
        WHERE x.DueDate IS NOT NULL;
END
$$;

CREATE OR REPLACE FUNCTION nextdue_of_instrument(p_key integer) RETURNS void LANGUAGE plpgsql AS $$
DECLARE a integer;
BEGIN
    DELETE FROM NextDueDate n WHERE n.SBBH = p_key;
    PERFORM nextdue_instrument(0, p_key);
    PERFORM nextdue_instrument(1, p_key);
    PERFORM nextdue_instrument(3, p_key);
    FOR a IN SELECT f.BianHao FROM C_FuJian f WHERE f.SBBH = p_key LOOP
        PERFORM nextdue_accessory(a);
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION c_jiandingriqi_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM nextdue_instrument(0, OLD.SBBH);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM nextdue_instrument(0, NEW.SBBH);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_JianDingRiQi_NextDue_ins AFTER INSERT OR DELETE ON C_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_jiandingriqi_nextdue();

CREATE OR REPLACE TRIGGER tr_C_JianDingRiQi_NextDue_upd AFTER UPDATE OF BianHao, SBBH, JianDingRiQi ON C_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_jiandingriqi_nextdue();

CREATE OR REPLACE FUNCTION c_hechajilu_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM nextdue_instrument(1, OLD.SBBH);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM nextdue_instrument(1, NEW.SBBH);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_HeChaJiLu_NextDue_ins AFTER INSERT OR DELETE ON C_HeChaJiLu FOR EACH ROW EXECUTE FUNCTION c_hechajilu_nextdue();

CREATE OR REPLACE TRIGGER tr_C_HeChaJiLu_NextDue_upd AFTER UPDATE OF BianHao, SBBH, HeChaRiQi ON C_HeChaJiLu FOR EACH ROW EXECUTE FUNCTION c_hechajilu_nextdue();

CREATE OR REPLACE FUNCTION c_baoyangjilu_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM nextdue_instrument(3, OLD.SBBH);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM nextdue_instrument(3, NEW.SBBH);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_BaoYangJiLu_NextDue_ins AFTER INSERT OR DELETE ON C_BaoYangJiLu FOR EACH ROW EXECUTE FUNCTION c_baoyangjilu_nextdue();

CREATE OR REPLACE TRIGGER tr_C_BaoYangJiLu_NextDue_upd AFTER UPDATE OF BianHao, SBBH, BaoYangRiQi ON C_BaoYangJiLu FOR EACH ROW EXECUTE FUNCTION c_baoyangjilu_nextdue();

CREATE OR REPLACE FUNCTION c_f_jiandingriqi_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM nextdue_accessory(OLD.FJBH);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM nextdue_accessory(NEW.FJBH);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_F_JianDingRiQi_NextDue_ins AFTER INSERT OR DELETE ON C_F_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_f_jiandingriqi_nextdue();

CREATE OR REPLACE TRIGGER tr_C_F_JianDingRiQi_NextDue_upd AFTER UPDATE OF BianHao, FJBH, JianDingRiQi ON C_F_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_f_jiandingriqi_nextdue();

CREATE OR REPLACE FUNCTION c_fujian_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        DELETE FROM NextDueDate n WHERE n.Kind = 2 AND n.OwnerKey = OLD.BianHao;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM nextdue_accessory(NEW.BianHao);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_FuJian_NextDue_ins AFTER INSERT OR DELETE ON C_FuJian FOR EACH ROW EXECUTE FUNCTION c_fujian_nextdue();

CREATE OR REPLACE TRIGGER tr_C_FuJian_NextDue_upd AFTER UPDATE OF BianHao, SBBH, JianDingZhouQi ON C_FuJian FOR EACH ROW EXECUTE FUNCTION c_fujian_nextdue();

CREATE OR REPLACE FUNCTION d_yiqishebei_nextdue() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM NextDueDate n WHERE n.SBBH = OLD.BianHao;
        RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        IF OLD.BianHao IS NOT DISTINCT FROM NEW.BianHao AND OLD.JianDingZhouQi IS NOT DISTINCT FROM NEW.JianDingZhouQi
           AND OLD.HeChaZhouQi IS NOT DISTINCT FROM NEW.HeChaZhouQi AND OLD.BaoYangZhouQi IS NOT DISTINCT FROM NEW.BaoYangZhouQi THEN
            RETURN NULL;
        END IF;
        DELETE FROM NextDueDate n WHERE n.SBBH = OLD.BianHao;
    END IF;
    PERFORM nextdue_of_instrument(NEW.BianHao);
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_D_YiQiSheBei_NextDue_ins AFTER INSERT OR DELETE ON D_YiQiSheBei FOR EACH ROW EXECUTE FUNCTION d_yiqishebei_nextdue();

CREATE OR REPLACE TRIGGER tr_D_YiQiSheBei_NextDue_upd AFTER UPDATE OF BianHao, JianDingZhouQi, HeChaZhouQi, BaoYangZhouQi ON D_YiQiSheBei FOR EACH ROW EXECUTE FUNCTION d_yiqishebei_nextdue();

INSERT INTO schema_version (version) VALUES (3);
