CREATE EXCEPTION E_WR_TYLKO_ADMIN 'Tylko administrator systemu może uruchomić tę procedurę';
